#pragma once
// Supplies of the battle, from content/data/supplies.json: the supply item, the capture point,
// the scrap objects, the robots' collection volume and the heal and upgrade effects.
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/fwd.h"
#include "engine/util/Result.h"

namespace kestrune::content {

struct ScrapDescription {
  std::string name;
  float triggerRadius = 0;           // world units
  glm::vec3 pieceSize{1.0f};         // full size of one piece's box, world units
  float pieceMass = 1;               // kilograms
  std::vector<glm::vec3> pieces;     // local positions of the pieces, world units (layers stacked)
};

struct SupplyData {
  float itemTriggerRadius = 0;      // world units
  float itemLookHeight = 0;         // world units above the item's point
  float healEffectSeconds = 0;
  float pointTriggerRadius = 0;     // world units
  float ringHeight = 0;             // world units above the point
  float labelHeight = 0;            // world units above the point
  float collectionRadius = 0;       // world units around the robot
  float upgradeEffectSeconds = 0;
  int itemNumber = 0;
  int itemBotLegendary = 0;
  int itemBotEpic = 0;
  int itemBotRare = 0;
  int itemBotCommon = 0;
  int scrapObjects = 0;             // scrap objects placed in a battle
  std::vector<ScrapDescription> scrap;
};

// Parses supplies.json; fails on malformed data.
engine::Result<SupplyData> readSupplyData(std::string_view jsonText);
const SupplyData& supplyData();  // the embedded supplies.json

// Templates of the process, built on first use and kept until it ends.
const engine::Template& itemTemplate();          // tag "item", trigger, looks, itemscript
const engine::Template& capturePointTemplate();  // trigger, ring, four hexagons, name label
const engine::Template& healEffectTemplate();
const engine::Template& upgradeEffectTemplate();
const std::vector<const engine::Template*>& scrapTemplates();

// Gives a robot root (with its robotController) the collection volume and the upgrade effect.
void addCollectionVolume(engine::Entity& robotRoot);

// What is left of the supplies in a running battle, for the headless run's summary.
struct SupplySummary {
  int itemsLeft = 0;       // supply items not taken yet
  int idleRobots = 0;      // robots standing on capture points
  int highestLevel = 0;    // curLevel of the strongest driven robot
  int massCollected = 0;   // collectedMass of all bodies still in play
};
SupplySummary supplySummary(const engine::World& world);

// The supply spawner and the scrap objects of the battle scene; both place their objects at
// random points of the navigation mesh before their first frame.
void addSupplies(engine::World& world);

}  // namespace kestrune::content
