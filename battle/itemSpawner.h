#pragma once
// Stocks the arena at the start of a battle: supply items and capture points with idle supply
// robots, each at a random point of the navigation mesh.
#include <glm/glm.hpp>

#include "battle/robotEnums.h"
#include "engine/core/Component.h"
#include "engine/core/fwd.h"

namespace kestrune {

class itemSpawner : public engine::Component {
 public:
  static constexpr int kArenaCells = 200;           // a and b are drawn from 0 to 199
  static constexpr float kQueryHeight = 15.0f;      // world units
  static constexpr float kQueryDistance = 1000.0f;  // world units
  static constexpr glm::vec3 kFallbackPoint{290.0f, 15.0f, 200.0f};

  const engine::Template* itembot = nullptr;  // capture point, carrying a robotGetter
  const engine::Template* item = nullptr;     // supply item, carrying an itemscript
  int itemNumber = 40;
  int itemBotLegendary = 2;
  int itemBotEpic = 4;
  int itemBotRare = 6;
  int itemBotCommon = 8;

  void onFirstFrame() override;

  // The rarity of supply robot number `index` (from 0): legendary ones first, then epic, rare,
  // and common for the rest.
  robotType rarityAt(int index) const;
  // A random point of the navigation mesh near the arena square, or kFallbackPoint.
  glm::vec3 randomArenaPoint();
};

}  // namespace kestrune
