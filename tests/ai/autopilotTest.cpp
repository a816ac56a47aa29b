// The autopilot plays the player's robot through the move stick only: the stick values it
// computes, walking to the goals of the bot decisions, staying put when the movement cannot
// read the stick, and moving over to the body the player takes next.
#include "ai/autopilot.h"

#include <cmath>

#include <gtest/gtest.h>

#include "WalkScene.h"
#include "engine/core/Entity.h"
#include "engine/math/MathUtil.h"

namespace kestrune::testing {
namespace {

struct StickCase {
  const char* name;
  bool camera;
  glm::vec3 euler;  // camera rotation, degrees
  glm::vec3 move;   // wanted world move
};

// GoogleTest calls this to print the parameter of a test. The cases are only numbered in the test
// names, so this is what puts a readable name into a failure message.
void PrintTo(const StickCase& c, std::ostream* os) { *os << c.name; }

class AutopilotStick : public WalkScene, public ::testing::WithParamInterface<StickCase> {};

// A round trip: stickFor() turns a world move into stick values, and the player's own
// stickToWorld() turns them back. Testing against that function ties the two together, so a change
// to one alone shows up here.
TEST_P(AutopilotStick, ValuesMakeThePlayersMovementWalkTheWantedWay) {
  const StickCase& c = GetParam();
  build({.camera = c.camera, .cameraEuler = c.euler});
  const engine::Entity* camera = c.camera ? cameraObject : nullptr;
  const glm::vec2 stick = autopilot::stickFor(camera, c.move);
  ASSERT_LE(glm::length(stick), 1.0f + 1e-5f);
  const glm::vec3 back = playerMovment::stickToWorld(camera, stick.x, stick.y);
  const glm::vec3 flatMove{c.move.x, 0, c.move.z};
  // Height is dropped first, then the length is capped. (-3, 5, -3) is 4.24 long on the ground and
  // gives full deflection, while (0.3, 0, -0.2) gives about 0.36.
  const float wanted = std::min(glm::length(flatMove), 1.0f);
  EXPECT_NEAR(glm::length(back), wanted, 1e-3f) << "deflection follows the distance up to 1";
  // A dot product of 1 between unit vectors means the same direction. Each case needs a move with
  // some ground part, as a zero vector cannot be normalised.
  EXPECT_NEAR(glm::dot(glm::normalize(back), glm::normalize(flatMove)), 1.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Autopilot, AutopilotStick,
    ::testing::Values(StickCase{"WorldAxesForward", false, {}, {0, 0, 7}},
                      StickCase{"WorldAxesDiagonalBack", false, {}, {-3, 5, -3}},
                      StickCase{"IsometricAlongTheView", true, {30, 45, 0}, {4, 0, 4}},
                      StickCase{"IsometricAcross", true, {30, 45, 0}, {6, 0, -1}},
                      StickCase{"IsometricCloseGoalDeflectsLess", true, {30, 45, 0}, {0.3f, 0, -0.2f}},
                      StickCase{"TurnedCamera", true, {40, 200, 0}, {-2, 0, 9}}));

TEST_F(WalkScene, AutopilotStickIsAtRestWithNothingToDo) {
  // No scene is built, since the function works from its arguments alone. A null camera means
  // world axes.
  EXPECT_EQ(autopilot::stickFor(nullptr, {0, 3, 0}), glm::vec2(0.0f)) << "straight up is no ground move";
}

class AutopilotWalk : public WalkScene {
 protected:
  void SetUp() override {
    build({.camera = true});
    zone->setLayer(3);  // nothing in sight: every decision is a safe position around (100, 100)
    // Even the nearest corner of the safe area, (85, 85), is about 28 units away, so the robot is
    // still on its way in all the checks that follow.
    player = &spawnWalker({65, 0, 65});
    pilot = &world.createEntity("autopilot").add<autopilot>();
    // One frame before the game begins lets the autopilot find the player's robot while no
    // decision can be made yet.
    world.step(kStep);
    configs->isStartingGame = true;
  }

  float flatDistance(const robotController& rc, const glm::vec3& to) const {
    const glm::vec3 d = to - rc.transform().position();
    return glm::length(glm::vec2(d.x, d.z));
  }

  robotController* player = nullptr;
  autopilot* pilot = nullptr;
};

TEST_F(AutopilotWalk, WalksThePlayersRobotTowardTheGoalThroughTheStick) {
  EXPECT_EQ(pilot->robot.get(), &player->entity());
  seconds(0.5f);
  // A zero goal stands for none chosen so far, and the stick must stay untouched until there is
  // one.
  EXPECT_TRUE(engine::math::isZero(pilot->goal())) << "the first decision comes after 1 s";
  EXPECT_FALSE(moveStick->pressed());
  seconds(0.6f);
  const glm::vec3 goal = pilot->goal();
  ASSERT_FALSE(engine::math::isZero(goal));
  EXPECT_LE(std::abs(goal.x - 100), 15.0f + 1e-4f) << "a safe position, as a computer robot picks it";
  const float before = flatDistance(*player, goal);
  ASSERT_GT(before, 15.0f);
  seconds(3.0f);
  EXPECT_TRUE(moveStick->pressed());
  EXPECT_GT(glm::length(moveStick->value()), 0.9f);
  EXPECT_FALSE(player->get<newaimovment>()->enabled()) << "the bot movement does not walk it";
  // At 4.6 units per second, 3 s allow 13.8 units. Asking for 10 leaves room for turning and
  // getting up to speed.
  EXPECT_LT(flatDistance(*player, goal), before - 10.0f);
  EXPECT_TRUE(engine::math::approximately(pilot->goal(), goal)) << "no new decision while it makes headway";
}

TEST_F(AutopilotWalk, NeverMovesTheRobotItself) {
  player->get<playerMovment>()->setEnabled(false);  // the stick is read by nobody now
  const glm::vec3 from = player->transform().position();
  seconds(3.0f);
  EXPECT_TRUE(moveStick->pressed()) << "it still plays the stick";
  const glm::vec3 d = player->transform().position() - from;
  // Only ground movement counts, with a little slack for the body settling under physics.
  EXPECT_LT(glm::length(glm::vec2(d.x, d.z)), 0.05f);
}

TEST_F(AutopilotWalk, FollowsThePlayerToANewBody) {
  robotController& next = spawnWalker({140, 0, 140}, {.state = robotState::non});
  // Long enough for the autopilot to have a goal and be walking the first body, so the change
  // comes in the middle of a walk.
  seconds(2.0f);
  // As in a capture: the new body becomes the player's, the old one goes idle.
  next.setRobotState(robotState::player);
  player->setRobotState(robotState::non);
  // Both places are noted at the moment of the change, since the old body has already walked for
  // two seconds.
  const glm::vec3 oldAt = player->transform().position();
  const glm::vec3 from = next.transform().position();
  seconds(0.1f);
  EXPECT_EQ(pilot->robot.get(), &next.entity());
  seconds(2.5f);
  const glm::vec3 goal = pilot->goal();
  ASSERT_FALSE(engine::math::isZero(goal));
  // Start and present place are measured against the same goal, the one valid now, so a decision
  // made in between does not distort the progress.
  EXPECT_LT(flatDistance(next, goal), glm::length(glm::vec2(goal.x - from.x, goal.z - from.z)) - 3.0f);
  const glm::vec3 d = player->transform().position() - oldAt;
  // The slack lets the old body come to rest from its walk.
  EXPECT_LT(glm::length(glm::vec2(d.x, d.z)), 0.3f) << "the old body is left alone";
}

TEST_F(AutopilotWalk, ReleasesTheSticksWithoutAPlayerRobot) {
  seconds(2.0f);
  // The stick must be held first, or finding it released afterwards would prove nothing.
  ASSERT_TRUE(moveStick->pressed());
  world.destroy(player->entity());
  seconds(0.1f);
  EXPECT_FALSE(moveStick->pressed());
  // Letting go has to bring the value back to zero as well, because movement code reads the value.
  EXPECT_EQ(moveStick->value(), glm::vec2(0.0f));
}

}  // namespace
}  // namespace kestrune::testing
