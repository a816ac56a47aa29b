// The aim stick in the battle scene as the game builds it: held out, it turns the player's turret
// toward the stick's direction (read against the camera, as the move stick is) and fires at what
// lies that way; released, the turret aims on its own again. Computer robots never follow it.
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "tests/content/SeededBattle.h"

#include "ai/playerMovment.h"
#include "battle/gameConfigs.h"
#include "battle/healthScript.h"
#include "battle/robotController.h"
#include "combat/turretController.h"
#include "content/BattleScene.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Joystick.h"
#include "ai/mouseAim.h"

namespace kestrune::content {
namespace {

constexpr float kFrame = 0.02f;

class AimStick : public ::testing::Test {
 protected:
  void SetUp() override {
    BattleSetup setup = battleSetup();
    setup.computerRobots = 3;
    registerBattleScene(world, setup);
    world.loadSceneNow(kBattleSceneIndex);
    world.step(kFrame);
    player = playerRobotOf(world);
    ASSERT_NE(player, nullptr);
    for (engine::Entity* robot : world.findAllWithTag("robot")) {
      if (robot != player) bots.push_back(robot);
    }
    ASSERT_EQ(bots.size(), 3u);
    stick = world.findWithTag("joystickWeapon")->get<engine::ui::Joystick>();
    camera = world.findWithTag("MainCamera");
    turret = player->getInChildren<turretController>();
    ASSERT_NE(turret, nullptr);
    gameConfigs::ins->isStartingGame = true;
    gameConfigs::ins->isGameStarted = true;
    // Everyone where the test puts them: the player in the middle, the bots far apart.
    place(player, centre);
    for (size_t i = 0; i < bots.size(); ++i) place(bots[i], {20.0f + 70.0f * float(i), 0.0f, 180.0f});
    hold(0.5f);
  }

  void place(engine::Entity* robot, glm::vec3 at) { spots[robot] = at; }
  // Steps while every placed robot is kept on its spot.
  void hold(float seconds) {
    for (float t = 0; t < seconds; t += kFrame) {
      for (auto& [robot, at] : spots) {
        if (robot->activeSelf()) robot->transform().setPosition(at + glm::vec3(0.0f, robot->transform().position().y, 0.0f));
      }
      world.step(kFrame);
    }
  }
  glm::vec3 stickWay(glm::vec2 value) const {
    return glm::normalize(playerMovment::stickToWorld(camera, value.x, value.y) * glm::vec3(1, 0, 1));
  }
  glm::vec3 turretWay() const { return glm::normalize(turret->transform().forward() * glm::vec3(1, 0, 1)); }

  engine::World world{{.seed = 21}};
  engine::Entity* player = nullptr;
  std::vector<engine::Entity*> bots;
  engine::ui::Joystick* stick = nullptr;
  engine::Entity* camera = nullptr;
  turretController* turret = nullptr;
  std::map<engine::Entity*, glm::vec3> spots;
  const glm::vec3 centre{100.0f, 0.0f, 100.0f};
};

TEST_F(AimStick, TurnsThePlayersTurretTowardTheStickAndFiresWhenHeldFarOut) {
  struct Case {
    glm::vec2 value;
    bool fires;
  };
  for (const Case& c : {Case{{1, 0}, true}, Case{{0, 1}, true}, Case{{-0.6f, -0.6f}, false}, Case{{0, -0.9f}, true},
                        Case{{0.3f, 0.5f}, false}}) {
    SCOPED_TRACE(testing::Message() << "stick " << c.value.x << ", " << c.value.y);
    stick->press(c.value);
    hold(1.0f);  // 4 radians a second turn half a circle in under a second
    EXPECT_TRUE(turret->steeredByStick());
    EXPECT_GT(glm::dot(turretWay(), stickWay(c.value)), 0.999f);
    EXPECT_EQ(turret->isshooting, c.fires) << "fires beyond 0.7 on an axis, whatever lies that way";
    for (engine::Entity* bot : bots) EXPECT_FALSE(bot->getInChildren<turretController>()->steeredByStick());
  }
  stick->release();
  hold(kFrame);
  EXPECT_FALSE(turret->steeredByStick());
  EXPECT_FALSE(turret->isshooting) << "nothing in range: it rests";
}

TEST_F(AimStick, FiresAtWhatLiesTheStickWayNotAtTheNearestRobot) {
  const glm::vec2 value{1, 0};
  engine::Entity* aimedAt = bots[0];
  engine::Entity* nearest = bots[1];
  place(aimedAt, centre + 10.0f * stickWay(value));
  place(nearest, centre - 6.0f * stickWay(value));
  hold(0.5f);
  ASSERT_TRUE(turret->enemy) << "a robot is in range";
  EXPECT_EQ(turret->enemy.get(), nearest) << "the automatic aim would take the nearer one";
  const float aimedHealth = aimedAt->get<healthScript>()->health;
  const float nearestHealth = nearest->get<healthScript>()->health;
  stick->press(value);
  hold(3.0f);
  EXPECT_LT(aimedAt->get<healthScript>()->health, aimedHealth) << "hit where the stick points";
  EXPECT_EQ(nearest->get<healthScript>()->health, nearestHealth) << "the robot behind is spared";

  stick->release();
  hold(2.0f);
  EXPECT_FALSE(turret->steeredByStick());
  EXPECT_TRUE(turret->isshooting) << "released, it aims on its own";
  EXPECT_LT(nearest->get<healthScript>()->health, nearestHealth);
}

// The right mouse button holds the stick out from the robot's spot on screen toward the pointer.
TEST_F(AimStick, TheRightMouseButtonHoldsTheStickTowardThePointer) {
  mouseAim* mouse = world.findWithTag("joystickWeapon")->get<mouseAim>();
  ASSERT_NE(mouse, nullptr);
  world.input().pointerMove({640, 360});
  hold(kFrame);
  glm::vec2 fromCentre;
  ASSERT_TRUE(mouse->pointerDirection(fromCentre));
  // Whatever the robot's spot, a pointer far to its right or above reads as right or up.
  struct Case {
    glm::vec2 pointer;
    glm::vec2 way;
  };
  for (const Case& c : {Case{{3000, 0}, {1, 0}}, Case{{-3000, 0}, {-1, 0}}, Case{{0, 3000}, {0, 1}}}) {
    world.input().secondaryDown(glm::vec2(640, 360) + c.pointer);
    hold(2 * kFrame);  // the stick takes the deflection in its next frame
    EXPECT_GT(glm::dot(stick->value(), c.way), 0.95f) << c.pointer.x << ", " << c.pointer.y;
  }
  hold(1.0f);
  EXPECT_TRUE(turret->steeredByStick());
  EXPECT_GT(glm::dot(turretWay(), stickWay(stick->value())), 0.999f);
  world.input().secondaryUp({640, 3360});
  hold(2 * kFrame);
  EXPECT_EQ(stick->value(), glm::vec2(0.0f)) << "let go, the stick rests";
  EXPECT_FALSE(turret->steeredByStick());
}

}  // namespace
}  // namespace kestrune::content
