/*
 * Loads the battle scene without a renderer and checks what stands in it. The fixture registers
 * the scene in a world of its own, loads it and runs one frame, so every fixture test starts from
 * a battle whose first frame has passed. Several checks go through the static pointers of
 * gameConfigs and roboholder, which are asserted set before use. The seeded test at the end needs
 * no fixture: it builds one world per call and compares the results.
 */
#include <gtest/gtest.h>

#include "tests/content/SeededBattle.h"

#include "battle/fakenames.h"
#include "battle/gameConfigs.h"
#include "battle/roboholder.h"
#include "battle/robotController.h"
#include "content/BattleScene.h"
#include "content/RobotTemplates.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "presentation/flowplayer.h"
#include "presentation/uihelperScript.h"

namespace kestrune::content {
namespace {

// Game seconds per step, so the 60 steps of the board test make 1.2 s.
constexpr float kFrame = 0.02f;

class BattleScene : public ::testing::Test {
 protected:
  void SetUp() override {
    registerBattleScene(world);
    world.loadSceneNow(kBattleSceneIndex);
    world.step(kFrame);
  }

  std::vector<robotController*> robots() const {
    std::vector<robotController*> found;
    // A tagged entity without the component leaves a null entry, which the drop-in test asserts
    // against; the other tests dereference the entries directly.
    for (engine::Entity* e : world.findAllWithTag("robot")) found.push_back(e->get<robotController>());
    return found;
  }

  engine::World world;
};

TEST_F(BattleScene, IsBuildIndexTwoNamedBattle) {
  EXPECT_EQ(world.activeSceneIndex(), 2);
  EXPECT_EQ(world.activeScene()->name(), "battle");
}

TEST_F(BattleScene, DropsInOnePlayerRobotAndTheComputerRobotsInTheArena) {
  const BattleSetup setup = battleSetup();
  ASSERT_GT(setup.computerRobots, 0);
  const auto all = robots();
  // One more than the computer robots, for the player's own.
  ASSERT_EQ(all.size(), size_t(setup.computerRobots + 1));
  int players = 0;
  for (const robotController* rc : all) {
    ASSERT_NE(rc, nullptr);
    EXPECT_NE(rc->botstate, robotState::non);
    // Adds 0 or 1 per robot, so the final count catches both a missing player and a second one.
    players += rc->botstate == robotState::player;
    const glm::vec3 p = rc->transform().position();
    // Only x and z are bounded, edges included; the height is left unchecked.
    EXPECT_TRUE(p.x >= 0 && p.x <= 200 && p.z >= 0 && p.z <= 200) << p.x << ", " << p.z;
  }
  EXPECT_EQ(players, 1);
}

TEST_F(BattleScene, PlayerRobotIsBoundToCameraHudAndMatchRules) {
  robotController* player = nullptr;
  for (robotController* rc : robots()) {
    if (rc->botstate == robotState::player) player = rc;
  }
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(gameConfigs::ins);
  EXPECT_EQ(gameConfigs::ins->playerBot, &player->entity());

  engine::Entity* cameraObject = world.findWithTag("MainCamera");
  ASSERT_NE(cameraObject, nullptr);
  const flowplayer* follower = cameraObject->get<flowplayer>();
  ASSERT_NE(follower, nullptr);
  EXPECT_EQ(follower->player, &player->entity());
  // The camera is compared exactly, so after this frame it must sit at the player's position plus
  // the offset, with no lag left over.
  world.step(kFrame);
  EXPECT_EQ(cameraObject->transform().position(), player->transform().position() + follower->offset);

  engine::Entity* hudObject = world.findWithTag("uihelper");
  ASSERT_NE(hudObject, nullptr);
  const uihelperScript* hud = hudObject->get<uihelperScript>();
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->playerRC, player);
  ASSERT_TRUE(hud->kills);
  EXPECT_EQ(hud->kills->text, "0");
}

TEST_F(BattleScene, RobotsAreNamedAndTheBoardShowsThemAfterASecond) {
  ASSERT_TRUE(gameConfigs::ins);
  gameConfigs& configs = *gameConfigs::ins;
  for (const robotController* rc : robots()) {
    if (rc->botstate == robotState::ai) {
      EXPECT_NE(rc->robotName.find('-'), std::string::npos) << rc->robotName;
    }
    EXPECT_TRUE(configs.inGameTable.contains(rc->robotName)) << rc->robotName;
  }
  ASSERT_EQ(configs.uiInGameTable.size(), 3u);
  // 1.2 s of game time, which leaves ten frames of margin past the one-second mark.
  world.steps(60, kFrame);
  for (const auto& row : configs.uiInGameTable) {
    ASSERT_TRUE(row);
    // A search limited to position 0 makes this a test for a leading "#".
    EXPECT_EQ(row->text.rfind("#", 0), 0u) << row->text;
  }
}

TEST_F(BattleScene, CatalogueHoldsEveryRobotTemplate) {
  ASSERT_TRUE(roboholder::instance);
  // The battle's catalogue stocks the capture points: the same robots, in the same order, but
  // named after their templates (no fakenames), since nobody drives them.
  const std::vector<const engine::Template*>& stocked = roboholder::instance->allrobots;
  // Compares pointers, so both lists must hold the very same template objects in the same order.
  EXPECT_EQ(stocked, supplyRobotTemplates());
  ASSERT_EQ(stocked.size(), robotTemplates().size());
  for (size_t i = 0; i < stocked.size(); ++i) {
    EXPECT_EQ(stocked[i]->name(), robotTemplates()[i]->name());
    EXPECT_EQ(stocked[i]->prototype().get<fakenames>(), nullptr) << stocked[i]->name();
    EXPECT_NE(robotTemplates()[i]->prototype().get<fakenames>(), nullptr) << "fighters still draw names";
  }
  for (robotType rarity : {robotType::common, robotType::rare, robotType::epic, robotType::legendary}) {
    EXPECT_FALSE(roboholder::instance->getBotsWithType(rarity).empty()) << int(rarity);
  }
}

TEST(BattleSceneSeeded, SameSeedPlacesTheSameRobots) {
  auto placement = [](uint64_t seed) {
    const auto world = startBattle(seed);
    std::vector<std::pair<std::string, glm::vec3>> result;
    for (engine::Entity* e : world->findAllWithTag("robot")) {
      // Name and position are copied out because the world is destroyed when the lambda returns.
      result.emplace_back(e->get<robotController>()->robotName, e->transform().position());
    }
    return result;
  };
  EXPECT_EQ(placement(5), placement(5));
  EXPECT_NE(placement(5), placement(6));
}

}  // namespace
}  // namespace kestrune::content
