#include <gtest/gtest.h>

#include "tests/content/SeededBattle.h"

#include "battle/gameConfigs.h"
#include "battle/healthScript.h"
#include "battle/robotController.h"
#include "content/BattleScene.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"

namespace kestrune::content {
namespace {

// The whole battle scene, as the game builds it: once the match runs, turrets find each other
// and their bullets reach the other robots (the scene's layer matrix lets them meet).
TEST(BattleCombat, BulletsOfTheRealSceneHitRobots) {
  const auto battle = startBattle(7);
  engine::World& world = *battle;
  ASSERT_TRUE(gameConfigs::ins);
  gameConfigs::ins->isStartingGame = true;
  world.steps(900, 0.02f);  // the countdown, then about 13 s of the match
  ASSERT_TRUE(gameConfigs::ins->isGameStarted);

  int hurt = 0;
  for (engine::Entity* robot : world.findAllWithTag("robot")) {
    const auto* rc = robot->get<robotController>();
    const auto* hs = robot->get<healthScript>();
    if (rc && hs && hs->health < rc->health) ++hurt;
  }
  EXPECT_GT(hurt, 0) << "no robot was hit in 13 s of a 30-robot match";
}

}  // namespace
}  // namespace kestrune::content
