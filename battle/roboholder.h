#pragma once
// The robot catalogue of a scene: every robot template of the game.
#include <vector>

#include "battle/robotEnums.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"

namespace kestrune {

class roboholder : public engine::Component {
 public:
  std::vector<const engine::Template*> allrobots;  // each carries a robotController
  static engine::Ref<roboholder> instance;         // set on creation

  void onCreate() override;

  // The templates of one rarity, in catalogue order, read from their prototypes (nothing is
  // spawned). A new list: the caller owns it, the templates stay shared.
  std::vector<const engine::Template*> getBotsWithType(robotType bottype) const;
};

}  // namespace kestrune
