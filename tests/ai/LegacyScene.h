#pragma once
// A small arena for the navigation-driven behaviours: a baked 40 x 40 mesh with a block near one
// corner, the match rules, a safe zone on the scan's zone layer, and robots, supply robots and
// items built from small templates.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ai/aimovement.h"
#include "battle/gameConfigs.h"
#include "battle/robotController.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/Text.h"
#include "engine/util/Random.h"

namespace kestrune::testing {

constexpr float kFrame = 0.02f;  // seconds
constexpr int kRobotLayer = 8;
constexpr int kItemLayer = 12;
constexpr int kZoneLayer = 15;
constexpr int kUnseenLayer = 3;  // outside the scan's mask

// A seed whose first value() draw is below (or not below) the given chance.
inline uint64_t seedWithFirstDraw(bool below, float chance = 0.05f) {
  for (uint64_t seed = 1;; ++seed) {
    engine::Random probe(seed);
    if ((probe.value() < chance) == below) return seed;
  }
}

struct BotSpec {
  robotType rarity = robotType::common;
  robotState state = robotState::ai;
  float moveSpeed = 1;
  float moveTrunSpeed = 200;
};

class LegacyScene : public ::testing::Test {
 protected:
  void SetUp() override {
    navigation = &world.ensureSystem<engine::NavigationSystem>();
    physics = &world.ensureSystem<engine::PhysicsSystem>();
    physics->setGravity({0, 0, 0});
    engine::nav::NavGeometry geometry;
    geometry.addGround(0, 0, 40, 40);
    geometry.addBox({32, 2, 32}, {3, 2, 3});
    const engine::Result<void> baked = navigation->bake(geometry);
    ASSERT_TRUE(baked) << baked.error();

    engine::Entity& rules = world.createEntity("gameConfigs");
    configs = &rules.add<gameConfigs>();
    for (int i = 0; i < 3; ++i) {
      configs->uiInGameTable.emplace_back(rules.createChild("row").add<engine::ui::Text>());
    }
    configs->playerTable = &rules.createChild("playerRow").add<engine::ui::Text>();

    zone = &world.createEntity("safezone");
    zone->setTag("safezone");
    zone->setLayer(kZoneLayer);
    zone->transform().setPosition({12, 0, 12});
    zone->transform().setLocalScale({4, 1, 4});
    zoneShape = &zone->add<engine::SphereCollider>();
    zoneShape->setRadius(1);  // 4 world units at the zone's scale
    zoneShape->setTrigger(true);
  }

  aimovement& spawnBot(glm::vec3 position = {12, 0, 12}, BotSpec desc = {}) {
    const engine::Template& tmpl = keep("bot", [desc](engine::Entity& root) {
      root.setTag("robot");
      root.setLayer(kRobotLayer);
      robotController& rc = root.add<robotController>();
      rc.botstate = desc.state;
      rc.robottype = desc.rarity;
      rc.moveSpeed = desc.moveSpeed;
      rc.moveTrunSpeed = desc.moveTrunSpeed;
      rc.FixAnimSpeedMultiplier = 1.5f;
      root.add<engine::SphereCollider>().setRadius(0.5f);
      root.add<engine::NavAgent>();
      root.add<aimovement>();
    });
    return *world.spawn(tmpl, position).get<aimovement>();
  }

  engine::Entity& spawnSupplyRobot(robotType rarity, glm::vec3 position) {
    const engine::Template& tmpl = keep("supply", [rarity](engine::Entity& root) {
      root.setTag("itembot");
      root.setLayer(kRobotLayer);
      robotController& rc = root.add<robotController>();
      rc.robottype = rarity;
      root.add<engine::SphereCollider>().setRadius(0.5f);
    });
    return world.spawn(tmpl, position);
  }

  engine::Entity& spawnEnemy(glm::vec3 position) {
    const engine::Template& tmpl = keep("enemy", [](engine::Entity& root) {
      root.setTag("robot");
      root.setLayer(kRobotLayer);
      root.add<engine::SphereCollider>().setRadius(0.5f);
    });
    return world.spawn(tmpl, position);
  }

  engine::Entity& spawnItem(glm::vec3 position) {
    const engine::Template& tmpl = keep("item", [](engine::Entity& root) {
      root.setTag("item");
      root.setLayer(kItemLayer);
      auto& shape = root.add<engine::SphereCollider>();
      shape.setRadius(0.5f);
      shape.setTrigger(true);
    });
    return world.spawn(tmpl, position);
  }

  // Runs the first frame (fetches, warp, the decision loop starts) and presses start.
  void start() {
    world.step(kFrame);
    configs->isStartingGame = true;
  }

  void hideZone() { zone->setLayer(kUnseenLayer); }

  // Steps with decisions paused until the agent has settled (or the frame budget ends).
  int walkUntilStopped(aimovement& bot, int maxFrames = 1500) {
    const bool wasStarting = configs->isStartingGame;
    configs->isStartingGame = false;
    int frames = 0;
    int still = 0;  // consecutive frames at rest: the agent may slide a little past its target
    world.steps(5, kFrame);
    while (frames < maxFrames && still < 10) {
      world.step(kFrame);
      ++frames;
      still = glm::length(bot.aiagent->velocity()) < 0.01f ? still + 1 : 0;
    }
    configs->isStartingGame = wasStarting;
    return frames;
  }

  const engine::Template& keep(const std::string& name, engine::Template::Builder build) {
    templates.push_back(std::make_unique<engine::Template>(name, std::move(build)));
    return *templates.back();
  }

  std::vector<std::unique_ptr<engine::Template>> templates;  // outlive the world's entities
  engine::World world;
  engine::NavigationSystem* navigation = nullptr;
  engine::PhysicsSystem* physics = nullptr;
  gameConfigs* configs = nullptr;
  engine::Entity* zone = nullptr;
  engine::SphereCollider* zoneShape = nullptr;
};

}  // namespace kestrune::testing
