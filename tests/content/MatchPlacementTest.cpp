// The placement the result dialog gives a player whose robot is gone: one more than the driven
// robots still standing when the player's robot fell. The end check runs once a second, so other
// robots may fall after the player's robot before the check sees it (each of them was placed
// above the player), idle supply robots may be shot meanwhile (they were never in the race), and
// the player may be driving a captured body that carries its template's name.
#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/gameConfigs.h"
#include "battle/healthScript.h"
#include "battle/robotController.h"
#include "content/BattleScene.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "frontend/DialogFixture.h"
#include "frontend/UIDialogBattleResult.h"
#include "tests/content/SeededBattle.h"

namespace kestrune::content {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Case {
  const char* what;
  bool captured;   // the player drives a body taken from a capture point
  int before;      // computer robots destroyed before the player's robot
  int idleBefore;  // idle supply robots destroyed before it
  int after;       // computer robots destroyed after it, before the next check
  int idleAfter;   // idle supply robots destroyed after it, before the next check
  int placed;      // 1 + the driven robots standing when the player's robot fell
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class MatchPlacement : public ::testing::TestWithParam<Case> {
 protected:
  MatchPlacement() { kestrune::testing::resetDialogFlags(); }
  ~MatchPlacement() override { kestrune::testing::resetDialogFlags(); }

  engine::Entity* playerRobot() { return playerRobotOf(world); }

  // Destroys robots the way a match does: their hit points run out.
  void destroy(const std::vector<engine::Entity*>& robots) {
    for (engine::Entity* robot : robots) robot->get<healthScript>()->health = 0;
    world.step(kFrame);
  }

  engine::World world{{.seed = 3}};
};

TEST_P(MatchPlacement, CountsTheDrivenRobotsStandingWhenThePlayersRobotFell) {
  const Case c = GetParam();
  world.prefs().setString("playerName", "Rex-1");
  BattleSetup setup = battleSetup();
  setup.computerRobots = 3;  // four driven robots
  registerBattleScene(world, setup);
  world.loadSceneNow(kBattleSceneIndex);
  world.step(kFrame);
  if (c.captured) {
    ASSERT_NE(captureABody(world, kFrame), nullptr) << "the player took over an idle robot";
  }
  // Just past a check (5 s after the first frame, then every second) that has seen the player's
  // robot: the next check is almost a second away.
  const double now = world.time().time();
  const double nextCheck = now < 5.0 ? 5.0 : 6.0 + std::floor(now - 5.0);
  while (world.time().time() < nextCheck + 3 * kFrame) world.step(kFrame);

  engine::Entity* player = playerRobot();
  ASSERT_NE(player, nullptr);
  std::vector<engine::Entity*> others;
  for (engine::Entity* robot : world.findAllWithTag("robot")) {
    if (robot != player) others.push_back(robot);
  }
  std::vector<engine::Entity*> idle = world.findAllWithTag("itembot");
  ASSERT_EQ(others.size(), 3u);
  ASSERT_GE(idle.size(), size_t(c.idleBefore + c.idleAfter));
  if (c.captured) {
    EXPECT_NE(player->get<robotController>()->robotName, "Rex-1") << "a body keeps its name";
  }

  auto take = [](std::vector<engine::Entity*>& from, int n) {
    std::vector<engine::Entity*> taken(from.begin(), from.begin() + n);
    from.erase(from.begin(), from.begin() + n);
    return taken;
  };
  destroy(take(others, c.before));
  destroy(take(idle, c.idleBefore));
  destroy({player});
  destroy(take(others, c.after));
  destroy(take(idle, c.idleAfter));
  const size_t tableAtFall = gameConfigs::ins->endTable.size();
  world.steps(int(1.0f / kFrame) + 1, kFrame);

  UIDialogBattleResult* results = world.findObjectOfType<UIDialogBattleResult>(true);
  ASSERT_NE(results, nullptr);
  ASSERT_TRUE(results->uibutton->activeSelf()) << "the check decided the match";
  EXPECT_FALSE(results->result().won);
  EXPECT_EQ(results->result().placed, c.placed);
  EXPECT_EQ(results->textTitle->text, "You are placed #" + std::to_string(c.placed));
  EXPECT_EQ(gameConfigs::ins->endTable.size(), tableAtFall + others.size()) << "the survivors complete the table";
}

INSTANTIATE_TEST_SUITE_P(
    Result, MatchPlacement,
    ::testing::Values(Case{"alone", false, 0, 0, 0, 0, 4}, Case{"one after", false, 0, 0, 1, 0, 4},
                      Case{"all after: nobody is left at the check", false, 0, 0, 3, 0, 4},
                      Case{"one before", false, 1, 0, 0, 0, 3}, Case{"one before and one after", false, 1, 0, 1, 0, 3},
                      Case{"two before", false, 2, 0, 0, 0, 2}, Case{"idle before", false, 0, 2, 0, 0, 4},
                      Case{"idle after", false, 1, 0, 0, 2, 3}, Case{"idle and driven after", false, 0, 1, 2, 2, 4},
                      Case{"captured body", true, 0, 0, 0, 0, 4},
                      Case{"captured body, one before, idle after", true, 1, 0, 1, 1, 3}),
    [](const ::testing::TestParamInfo<Case>& info) {
      std::string name;
      for (const char* p = info.param.what; *p && *p != ':'; ++p) name += std::isalnum(*p) ? *p : '_';
      return name;
    });

}  // namespace
}  // namespace kestrune::content
