#pragma once
// The arena of the battle scene, built from content/data/arena.json: map layouts, ground
// materials, props, the safe zone with its marker and visuals, effects, the drop, the physics
// layers, the navigation mesh bake, and the drop-in with its start countdown.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/fwd.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/util/Result.h"

namespace kestrune::content {

struct BattleSetup;

// World units of the ground slab below y = 0. The ground is a solid of this thickness, not a
// surface: a body pressed half its size into a surface would be pushed out on the underside.
constexpr float kGroundThickness = 2.0f;

struct GroundMaterial {
  std::string name;
  glm::vec3 colour{1.0f};  // linear RGB, 0..1
};

// Tuning of the safe zone; a test or a tool may change it before the scene is built.
struct ZoneTuning {
  glm::vec3 center{100.0f, 0.0f, 100.0f};  // world position of the safe zone and of the marker's parent
  float initialScale = 150;   // uniform local scale of the safe zone at the start
  float colliderRadius = 1;   // world units of the zone's sphere at scale 1
  float shrinkspeed = 1.2f;   // world units per second
  float zoneDamage = 5;       // hit points per second outside
  float markerScale = 40;     // uniform scale of the next-zone marker (shown only)
  int ringSegments = 64;
  int wallPieces = 8;
};

struct ArenaData {
  int minimapLayer = -1;
  int massLayer = -1;
  engine::physics::LayerMatrix layerMatrix;
  float arenaSize = 0;      // world units: the playable square is 0..arenaSize on x and z
  float arenaMargin = 0;    // ground beyond the square, world units
  float wallHeight = 0;
  float wallThickness = 0;
  std::vector<GroundMaterial> groundMaterials;
  ZoneTuning zone;
  float landingSeconds = 0;    // a landing effect goes back to the pool after this long
  float explosionSeconds = 0;
  int explosionVariants = 0;
  float dropRadius = 0;
};

// Reads arena data; fails on malformed data.
engine::Result<ArenaData> readArenaData(std::string_view jsonText);

// The embedded arena.json (read once; an unreadable file is logged and gives empty data).
const ArenaData& arenaData();

// The templates of the arena, built on first use and kept until the process ends.
struct ArenaTemplates {
  std::vector<const engine::Template*> layouts;     // one per map layout, tagged "ground"
  std::vector<const engine::Template*> props;       // scattered by mapmaker
  const engine::Template* landing = nullptr;        // pooled landing effect
  std::vector<const engine::Template*> explosions;  // pooled explosion effects
  const engine::Template* burn = nullptr;           // burn effect attached to a burning robot
  const engine::Template* drop = nullptr;           // left where a robot is destroyed
  std::vector<const engine::Template*> all() const;
};
const ArenaTemplates& arenaTemplates();

// The arena root (tag "ground") with the ground mesh and the walls around the playable square;
// returns the object carrying the ground's renderer.
engine::Entity& buildArenaRoot(engine::World& world, const ArenaData& data);

// Builds the arena into the world (during the battle scene's build): layers on the physics
// system, arena root with ground and walls, map loader, prop scatter, safe zone, the object
// pool, the navigation bake and the drop-in panel.
void buildArena(engine::World& world, const BattleSetup& setup, const ZoneTuning& zone);

}  // namespace kestrune::content
