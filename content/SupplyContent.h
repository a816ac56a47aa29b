#pragma once
// Supplies of the battle scene, from content/data/supplies.json: the supply item, the capture
// point and the heal effect, and the spawner that spreads them over the arena.
#include <string>
#include <string_view>

#include "engine/core/Template.h"

namespace engine {
class World;
}

namespace kestrune::content {

struct SupplyData {
  int itemNumber = 0;
  int itemBotLegendary = 0;
  int itemBotEpic = 0;
  int itemBotRare = 0;
  int itemBotCommon = 0;
  float itemRadius = 0;     // world units of the item's trigger volume
  float captureRadius = 0;  // world units of the capture point's trigger volume
  float timetoget = 0;      // capture ring fill per second
};

bool readSupplyData(std::string_view jsonText, SupplyData& out, std::string* error = nullptr);
const SupplyData& supplyData();  // the embedded supplies.json

struct SupplyTemplates {
  const engine::Template* item = nullptr;          // tag "item", an itemscript and its looks
  const engine::Template* capturePoint = nullptr;  // a robotGetter with ring, hexagons and label
  const engine::Template* healEffect = nullptr;
};
const SupplyTemplates& supplyTemplates();

// The spawner; it must come after the navigation bake, since it places on the mesh.
void buildSupplies(engine::World& world, const SupplyData& data);

}  // namespace kestrune::content
