// Whole headless battles: a seeded 10 000-frame match whose zone collapses within the run, with
// the invariants checked every frame, and the repeatability of a seed.
#include <cmath>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "battle/gameConfigs.h"
#include "battle/healthScript.h"
#include "battle/robotController.h"
#include "content/BattleRun.h"
#include "content/SupplyContent.h"
#include "engine/core/World.h"

namespace kestrune::content {
namespace {

// A small, fast-collapsing match: 8 driven robots; the zone is gone after about 60 s of play.
BattleSetup quickMatch() {
  BattleSetup setup = battleSetup();
  setup.computerRobots = 7;
  setup.zone.shrinkspeed = 5;
  setup.zone.zoneDamage = 40;
  return setup;
}

TEST(HeadlessMatch, TenThousandFramesKeepEveryRobotInTheArenaAndRecordEachDestructionOnce) {
  BattleRunOptions run;
  run.seed = 11;
  run.frames = 10000;
  run.setup = quickMatch();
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
  const BattleSummary summary = runBattle(run);
  EXPECT_TRUE(fault.empty()) << fault << " in frame " << faultFrame;
  const SupplyData& supplies = supplyData();
  const size_t supplyRobots =
      size_t(supplies.itemBotLegendary + supplies.itemBotEpic + supplies.itemBotRare + supplies.itemBotCommon);
  ASSERT_EQ(watched.size(), 8u + supplyRobots) << "8 driven robots and the supply robots";
  EXPECT_TRUE(summary.matchStarted);
  EXPECT_EQ(summary.zoneRadius, 0) << "the zone collapsed within the run";
  EXPECT_EQ(summary.robotsInPlay, 0) << "without bullets the zone takes every driven robot";
  EXPECT_EQ(destroyedNames.size(), 8u) << "idle supply robots never burn";
  const std::set<std::string> distinct(destroyedNames.begin(), destroyedNames.end());
  EXPECT_EQ(distinct.size(), destroyedNames.size()) << "names are distinct";
  EXPECT_EQ(summary.destroyed, int(destroyedNames.size())) << "each one recorded exactly once";
  EXPECT_GE(summary.itemsLeft, int(destroyedNames.size())) << "every destroyed robot left its drop";
}

TEST(HeadlessMatch, TheSameSeedGivesTheSameMatchAndAnotherSeedAnother) {
  auto play = [](uint64_t seed) {
    BattleRunOptions run;
    run.seed = seed;
    run.frames = 400;
    run.setup = quickMatch();
    std::string trace;
    run.afterFrame = [&trace](engine::World& world, int frame) {
      if (frame % 100 != 0) return;
      for (engine::Entity* robot : world.findAllWithTag("robot")) {
        const glm::vec3 p = robot->transform().position();
        trace += robot->get<robotController>()->robotName + "@" + std::to_string(p.x) + "," + std::to_string(p.z) + ":" +
                 std::to_string(robot->get<healthScript>()->health) + ";";
      }
    };
    const BattleSummary summary = runBattle(run);
    return formatSummary(summary) + "|" + trace;
  };
  const std::string first = play(21);
  EXPECT_EQ(first, play(21));
  EXPECT_NE(first, play(22));
}

TEST(HeadlessMatch, WithoutTheStartButtonTheCountdownNeverRuns) {
  BattleRunOptions run;
  run.seed = 4;
  run.frames = 400;  // 8 s, past a 5 s countdown
  run.pressStart = false;
  run.setup = quickMatch();
  const BattleSummary summary = runBattle(run);
  EXPECT_FALSE(summary.matchStarted);
  EXPECT_EQ(summary.zoneRadius, battleSetup().zone.initialScale * battleSetup().zone.colliderRadius);
  EXPECT_EQ(summary.robotsInPlay, 8);
  EXPECT_NE(formatSummary(summary).find("started=0"), std::string::npos);
}

}  // namespace
}  // namespace kestrune::content
