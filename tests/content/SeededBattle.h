#pragma once
// The game's battle scene in a World of its own, seeded, after its first frame (the drop-in,
// the navigation mesh and the supplies are in place then).
#include <cstdint>
#include <memory>

#include "battle/robotController.h"
#include "battle/robotGetter.h"
#include "content/BattleScene.h"
#include "engine/core/Entity.h"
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

// The robot in state player, or null.
inline engine::Entity* playerRobotOf(engine::World& world) {
  for (engine::Entity* robot : world.findAllWithTag("robot")) {
    const robotController* rc = robot->get<robotController>();
    if (rc && rc->botstate == robotState::player) return robot;
  }
  return nullptr;
}

// Keeps the player's robot beside the idle robot of a capture point until it has taken it over
// (at most 12 s); returns the new body, or null when no capture happened.
inline engine::Entity* captureABody(engine::World& world, float frame) {
  robotGetter* point = world.findObjectOfType<robotGetter>();
  engine::Entity* body = point ? point->itembot.get() : nullptr;
  if (!body) return nullptr;
  const glm::vec3 beside = body->transform().position() + glm::vec3(2.5f, 0.0f, 0.0f);
  for (float t = 0; t < 12.0f && playerRobotOf(world) != body; t += frame) {
    if (engine::Entity* old = playerRobotOf(world); old && old != body) old->transform().setPosition(beside);
    world.step(frame);
  }
  return playerRobotOf(world) == body ? body : nullptr;
}

}  // namespace kestrune::content
