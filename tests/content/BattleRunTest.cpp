// Whole headless battles: a seeded match whose zone collapses within the run, with the invariants
// checked every frame, and the repeatability of a seed.
#include <cmath>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "battle/gameConfigs.h"
#include "battle/healthScript.h"
#include "battle/robotController.h"
#include "content/BattleRun.h"
#include "content/SupplyContent.h"
#include "content/ZoneCollapseMatch.h"
#include "engine/core/Entity.h"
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

// The quick form of the zone-collapse match (the release integration suite plays 10 000 frames
// with the slower zone): the zone is gone 15 s after the countdown and burns hard, so the whole
// match fits in 2000 frames and a few seconds of the debug build.
TEST(HeadlessMatch, AQuickZoneCollapseKeepsEveryRobotInTheArenaAndRecordsEachDestructionOnce) {
  BattleRunOptions run;
  run.seed = 11;
  run.frames = 2000;
  BattleSetup setup = quickMatch();
  setup.zone.shrinkspeed = 10;
  setup.zone.zoneDamage = 80;
  run.setup = setup;
  testing::expectZoneCollapseKeepsTheInvariants(run, 8);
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
