#pragma once
// A seeded headless match whose zone collapses within the run, watched every frame: every robot
// (driven or idle) stays on the ground and in the arena, no health rises above its maximum, a
// destroyed robot is gone at the end of its frame, and each destruction is recorded exactly once.
// The content suite plays a quick one; the release integration suite plays a long one.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/healthScript.h"
#include "battle/robotController.h"
#include "content/BattleRun.h"
#include "content/SupplyContent.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/util/Log.h"

namespace kestrune::content::testing {

// Plays `run` (its setup must give drivenRobots driven robots and a zone that collapses within
// run.frames) until the zone has taken the last of them, and checks the invariants above.
inline void expectZoneCollapseKeepsTheInvariants(BattleRunOptions run, size_t drivenRobots) {
  struct Watched {
    engine::Ref<engine::Entity> robot;
    engine::Ref<healthScript> health;
    std::string name;
    bool gone = false;
  };
  std::vector<Watched> watched;  // every robot there is, driven or idle, from the first frame on
  std::vector<std::string> destroyedNames;
  std::string fault;
  int faultFrame = -1;
  auto report = [&](int frame, const std::string& what) {
    if (!fault.empty()) return;
    fault = what;
    faultFrame = frame;
  };
  run.afterFrame = [&](engine::World& world, int frame) {
    if (frame == 1) {
      for (const char* tag : {"robot", "itembot"}) {
        for (engine::Entity* robot : world.findAllWithTag(tag)) {
          watched.push_back({robot, robot->get<healthScript>(), robot->get<robotController>()->robotName});
        }
      }
    }
    for (Watched& w : watched) {
      if (w.gone) continue;
      if (!w.robot) {
        w.gone = true;
        destroyedNames.push_back(w.name);
        continue;
      }
      const glm::vec3 p = w.robot->transform().position();
      if (p.y < -0.5f) report(frame, w.name + " below the ground");
      if (p.x < 0 || p.x > 200 || p.z < 0 || p.z > 200) report(frame, w.name + " outside the arena");
      if (w.health && w.health->health > w.health->robotRC->health + 1e-3f) report(frame, w.name + " above its maximum");
      if (w.health && w.health->isDestroyed() && w.robot->activeSelf()) {
        // Destroyed robots are gone at the end of their frame.
        report(frame, w.name + " outlived its destruction");
      }
    }
  };
  // Over once the zone is gone and took the last driven robot; checked every 50 frames (1 s), so
  // the invariants are watched for a while after the last destruction too.
  run.stopAfterFrame = [](engine::World& world, int frame) {
    if (frame % 50 != 0) return false;
    const BattleSummary now = summarize(world, 0);
    return now.robotsInPlay == 0 && now.zoneRadius == 0;
  };
  engine::log::Capture log;
  const BattleSummary summary = runBattle(run);
  EXPECT_TRUE(fault.empty()) << fault << " in frame " << faultFrame;
  const SupplyData& supplies = supplyData();
  const size_t supplyRobots =
      size_t(supplies.itemBotLegendary + supplies.itemBotEpic + supplies.itemBotRare + supplies.itemBotCommon);
  ASSERT_EQ(watched.size(), drivenRobots + supplyRobots) << "the driven robots and the supply robots";
  EXPECT_TRUE(summary.matchStarted);
  EXPECT_EQ(summary.zoneRadius, 0) << "the zone collapsed within the run";
  EXPECT_EQ(summary.robotsInPlay, 0) << "without bullets the zone takes every driven robot";
  EXPECT_EQ(destroyedNames.size(), drivenRobots) << "idle supply robots never burn";
  const std::set<std::string> distinct(destroyedNames.begin(), destroyedNames.end());
  EXPECT_EQ(distinct.size(), destroyedNames.size()) << "names are distinct";
  EXPECT_EQ(summary.destroyed, int(destroyedNames.size())) << "each one recorded exactly once";
  EXPECT_GE(summary.itemsLeft, int(destroyedNames.size())) << "every destroyed robot left its drop";
  // The match ended (the player's robot went with the others), and a headless battle has no web
  // client by design: it does not warn about the match report it cannot send.
  EXPECT_EQ(log.count("no web client"), 0u);
}

}  // namespace kestrune::content::testing
