// The long zone-collapse match: 10 000 frames (200 s) with the slower zone of the quick match in
// the content suite, so robots fight for longer before the zone takes them. Release build only.
#include <gtest/gtest.h>

#include "content/BattleRun.h"
#include "content/ZoneCollapseMatch.h"

namespace kestrune::content {
namespace {

TEST(HeadlessMatch, TenThousandFramesKeepEveryRobotInTheArenaAndRecordEachDestructionOnce) {
  BattleRunOptions run;
  run.seed = 11;
  run.frames = 10000;
  BattleSetup setup = battleSetup();
  setup.computerRobots = 7;
  setup.zone.shrinkspeed = 5;  // gone about 35 s in, after the 5 s countdown
  setup.zone.zoneDamage = 40;
  run.setup = setup;
  testing::expectZoneCollapseKeepsTheInvariants(run, 8);
}

}  // namespace
}  // namespace kestrune::content
