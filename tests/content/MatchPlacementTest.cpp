// The placement the result dialog gives a player whose robot is gone: the end check runs once a
// second, so other robots may be eliminated after the player's robot before the check sees it.
// Each of those was placed above the player, whatever is left standing at the check.
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/gameConfigs.h"
#include "battle/robotController.h"
#include "content/BattleScene.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "frontend/DialogFixture.h"
#include "frontend/UIDialogBattleResult.h"

namespace kestrune::content {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Case {
  const char* what;
  int before;  // computer robots eliminated before the player's robot
  int after;   // computer robots eliminated after it, within the same second
  int placed;  // the player's place: every robot eliminated later, or still standing, is above it
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class MatchPlacement : public ::testing::TestWithParam<Case> {
 protected:
  MatchPlacement() { kestrune::testing::resetDialogFlags(); }
  ~MatchPlacement() override { kestrune::testing::resetDialogFlags(); }
};

TEST_P(MatchPlacement, CountsTheRobotsEliminatedAfterThePlayer) {
  const Case c = GetParam();
  engine::World world({.seed = 3});
  world.prefs().setString("playerName", "Rex-1");
  BattleSetup setup = battleSetup();
  setup.computerRobots = 3;  // four driven robots
  registerBattleScene(world, setup);
  world.loadSceneNow(kBattleSceneIndex);
  world.steps(int(5.5f / kFrame), kFrame);  // the first check (at 5 s) has seen the player's robot

  engine::Entity* player = nullptr;
  std::vector<engine::Entity*> others;
  for (engine::Entity* robot : world.findAllWithTag("robot")) {
    if (robot->get<robotController>()->botstate == robotState::player) {
      player = robot;
    } else {
      others.push_back(robot);
    }
  }
  ASSERT_NE(player, nullptr);
  ASSERT_EQ(others.size(), 3u);
  ASSERT_EQ(player->get<robotController>()->robotName, "Rex-1");
  ASSERT_TRUE(gameConfigs::ins);
  auto eliminate = [&](engine::Entity* robot) {
    gameConfigs::ins->KilledBot(robot->get<robotController>()->robotName);
    world.destroy(*robot);
  };
  // All within one frame, between two checks.
  int next = 0;
  for (int i = 0; i < c.before; ++i) eliminate(others[next++]);
  eliminate(player);
  for (int i = 0; i < c.after; ++i) eliminate(others[next++]);
  world.steps(int(1.0f / kFrame) + 1, kFrame);

  UIDialogBattleResult* results = world.findObjectOfType<UIDialogBattleResult>(true);
  ASSERT_NE(results, nullptr);
  ASSERT_TRUE(results->uibutton->activeSelf()) << "the check decided the match";
  EXPECT_FALSE(results->result().won);
  EXPECT_EQ(results->result().placed, c.placed);
  EXPECT_EQ(results->textTitle->text, "You are placed #" + std::to_string(c.placed));
  ASSERT_EQ(gameConfigs::ins->endTable.size(), 4u) << "the survivors complete the table";
  const std::string row = results->UIendtable.at(size_t(c.placed - 1))->text;
  EXPECT_EQ(row.rfind("#" + std::to_string(c.placed) + " Rex - kills: ", 0), 0u) << "the table agrees: " << row;
}

INSTANTIATE_TEST_SUITE_P(
    Result, MatchPlacement,
    ::testing::Values(Case{"alone", 0, 0, 4}, Case{"one after", 0, 1, 4}, Case{"two after", 0, 2, 4},
                      Case{"all after: nobody is left at the check", 0, 3, 4}, Case{"one before", 1, 0, 3},
                      Case{"one before and one after", 1, 1, 3}, Case{"two before", 2, 0, 2}),
    [](const ::testing::TestParamInfo<Case>& info) {
      std::string name;
      for (const char* p = info.param.what; *p && *p != ':'; ++p) name += std::isalnum(*p) ? *p : '_';
      return name;
    });

}  // namespace
}  // namespace kestrune::content
