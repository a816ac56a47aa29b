#pragma once
// The game's battle scene in a World of its own, seeded, after its first frame (the drop-in,
// the navigation mesh and the supplies are in place then).
#include <cstdint>
#include <memory>

#include "content/BattleScene.h"
#include "engine/core/World.h"

namespace kestrune::content {

inline std::unique_ptr<engine::World> startBattle(uint64_t seed) {
  engine::WorldOptions options;
  options.seed = seed;
  auto world = std::make_unique<engine::World>(options);
  registerBattleScene(*world);
  world->loadSceneNow(kBattleSceneIndex);
  world->step(0.02f);
  return world;
}

}  // namespace kestrune::content
