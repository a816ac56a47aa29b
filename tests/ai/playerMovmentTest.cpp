// The player's robot under the move stick with real physics and the robots' walk animation:
// turning and root-motion walking for a table of deflections, the camera's heading, the missing
// stick, paused time and the body's vertical velocity.
#include "ai/playerMovment.h"

#include <cmath>

#include <gtest/gtest.h>

#include "WalkScene.h"
#include "engine/core/Entity.h"
#include "engine/math/MathUtil.h"

namespace kestrune::testing {
namespace {

const glm::vec3 kStart{100, 0, 100};

glm::vec2 flat(const glm::vec3& v) { return {v.x, v.z}; }

struct StickCase {
  const char* name;
  glm::vec2 stick;       // (horizontal, vertical)
  float seconds;         // held that long
  float yaw;             // expected heading afterwards, degrees (0 = +z, 90 = +x)
  float yawTolerance;    // degrees
  float minMoved;        // world units on the ground
  float maxMoved;
  float animSpeed;       // playback speed at the end
};

void PrintTo(const StickCase& c, std::ostream* os) { *os << c.name; }

class StickWalk : public WalkScene, public ::testing::WithParamInterface<StickCase> {};

TEST_P(StickWalk, TurnsAndWalksByRootMotion) {
  const StickCase& c = GetParam();
  build();
  robotController& rc = spawnWalker(kStart);
  seconds(0.5f);  // lands and settles
  const glm::vec3 from = rc.transform().position();
  if (c.stick != glm::vec2(0.0f)) moveStick->press(c.stick);
  seconds(c.seconds);

  const glm::vec3 to = rc.transform().position();
  const float moved = glm::length(flat(to - from));
  EXPECT_GE(moved, c.minMoved);
  EXPECT_LE(moved, c.maxMoved);
  EXPECT_NEAR(engine::math::deltaAngle(c.yaw, yawOf(rc)), 0.0f, c.yawTolerance);
  if (moved > 0.5f) {
    // It walks where it faces: the root motion goes along the robot's heading.
    const float walkYaw = std::atan2(to.x - from.x, to.z - from.z) * engine::math::kRadToDeg;
    EXPECT_NEAR(engine::math::deltaAngle(c.yaw, walkYaw), 0.0f, c.yawTolerance + 15.0f);
  }
  EXPECT_FLOAT_EQ(rc.get<engine::AnimationController>()->speed, c.animSpeed);
  EXPECT_TRUE(std::isfinite(to.x) && std::isfinite(to.z));
}

// Full walk: moveSpeed 1 blends to 4.6 units per second at playback speed 1, 5.75 at the 1.25 the
// deflected stick plays at; the walk needs about 0.3 s to ease in.
INSTANTIATE_TEST_SUITE_P(
    Player, StickWalk,
    ::testing::Values(StickCase{"AtRestStandsStill", {0, 0}, 1.0f, 0, 0.5f, 0, 0.02f, 1.0f},
                      StickCase{"StraightAheadWalks", {0, 1}, 1.0f, 0, 0.5f, 4.0f, 5.75f, 1.25f},
                      StickCase{"BehindTurnsOnTheSpotFirst", {0, -1}, 0.1f, 0, 60.0f, 0, 0.05f, 1.25f},
                      StickCase{"BehindEndsUpWalkingBack", {0, -1}, 2.0f, 180, 3.0f, 6.0f, 11.5f, 1.25f},
                      StickCase{"RightTurnsRight", {1, 0}, 2.0f, 90, 3.0f, 7.0f, 11.5f, 1.25f},
                      StickCase{"DiagonalIsNoFasterThanStraight", {1, 1}, 1.0f, 45, 5.0f, 3.0f, 5.75f, 1.25f},
                      StickCase{"SmallDeflectionDoesNotWalk", {0, 0.05f}, 1.0f, 0, 0.5f, 0, 0.02f, 1.25f}));

TEST_F(WalkScene, BehindTurnsWithoutWalkingUntilTheGoalIsAhead) {
  build();
  robotController& rc = spawnWalker(kStart);
  seconds(0.5f);
  const glm::vec3 from = rc.transform().position();
  moveStick->press({0, -1});
  world.step(kStep);
  const playerMovment& pm = *rc.get<playerMovment>();
  EXPECT_NEAR(std::abs(pm.m_TurnAmount), engine::math::kPi, 1e-3f);
  EXPECT_NEAR(pm.m_ForwardAmount, -1.0f, 1e-4f);
  EXPECT_NEAR(std::abs(yawOf(rc)), 180.0f * engine::math::kPi * kStep, 0.1f) << "180 x turn amount x step";
  seconds(0.1f);
  EXPECT_EQ(rc.get<engine::AnimationController>()->getFloat("speed"), 0.0f) << "target stays 0 while behind";
  EXPECT_LT(glm::length(flat(rc.transform().position() - from)), 0.05f);
}

TEST_F(WalkScene, DiagonalIsLimitedToLengthOneBeforeTurning) {
  build();
  robotController& rc = spawnWalker(kStart);
  seconds(0.5f);
  moveStick->press({1, 1});  // the stick itself limits this to length 1 as well
  world.step(kStep);
  const playerMovment& pm = *rc.get<playerMovment>();
  EXPECT_NEAR(pm.m_TurnAmount, engine::math::kPi / 4, 1e-3f);
  EXPECT_NEAR(pm.m_ForwardAmount, std::sqrt(0.5f), 1e-3f);
  // A longer move vector is normalised first, so the forward amount is that of a unit vector.
  playerMovment& mover = *rc.get<playerMovment>();
  const glm::vec3 unitLocal = rc.transform().inverseTransformDirection(glm::normalize(glm::vec3(3, 0, 3)));
  mover.Move({3, 0, 3});
  EXPECT_NEAR(mover.m_ForwardAmount, unitLocal.z, 1e-4f);
  EXPECT_LT(mover.m_ForwardAmount, 1.0f);
}

TEST_F(WalkScene, WithoutTheMoveStickTheMovementSwitchesOff) {
  build({.moveStick = false});
  robotController& rc = spawnWalker(kStart);
  EXPECT_FALSE(rc.get<playerMovment>()->enabled());
  EXPECT_FALSE(rc.get<playerMovment>()->joystick);
  seconds(1.0f);
  EXPECT_LT(glm::length(flat(rc.transform().position() - kStart)), 0.02f);
}

struct CameraCase {
  const char* name;
  bool camera;
  glm::vec3 euler;   // camera rotation, degrees
  glm::vec2 stick;
  float walkYaw;     // expected heading of the walk, degrees
};

void PrintTo(const CameraCase& c, std::ostream* os) { *os << c.name; }

class CameraRelative : public WalkScene, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(CameraRelative, StickFollowsTheCameraHeadingOnTheGround) {
  const CameraCase& c = GetParam();
  build({.camera = c.camera, .cameraEuler = c.euler});
  robotController& rc = spawnWalker(kStart);
  seconds(0.5f);
  moveStick->press(c.stick);
  seconds(1.0f);  // turned by now; the last second shows where it walks
  const glm::vec3 from = rc.transform().position();
  seconds(1.0f);
  const glm::vec3 to = rc.transform().position();
  ASSERT_GT(glm::length(flat(to - from)), 3.0f);
  const float walkYaw = std::atan2(to.x - from.x, to.z - from.z) * engine::math::kRadToDeg;
  EXPECT_NEAR(engine::math::deltaAngle(c.walkYaw, walkYaw), 0.0f, 8.0f);  // still closing the last degrees
  EXPECT_NEAR(engine::math::deltaAngle(c.walkYaw, yawOf(rc)), 0.0f, 3.0f);
  EXPECT_EQ(rc.get<playerMovment>()->m_Cam.get(), cameraObject);
}

INSTANTIATE_TEST_SUITE_P(
    Player, CameraRelative,
    ::testing::Values(CameraCase{"NoCameraUpIsWorldForward", false, {}, {0, 1}, 0},
                      CameraCase{"NoCameraRightIsWorldRight", false, {}, {1, 0}, 90},
                      CameraCase{"IsometricUpIsAwayFromTheCamera", true, {30, 45, 0}, {0, 1}, 45},
                      CameraCase{"IsometricRightIsTheCamerasRight", true, {30, 45, 0}, {1, 0}, 135},
                      CameraCase{"TurnedCameraUpLeft", true, {30, -90, 0}, {-1, 0}, 180},
                      // Straight down the forward has no ground part; the camera's top side leads.
                      CameraCase{"StraightDownUsesTheTopSide", true, {90, 0, 0}, {0, 1}, 0}));

TEST_F(WalkScene, PausedTimeWritesNoVelocity) {
  build();
  robotController& rc = spawnWalker(kStart);
  seconds(0.5f);
  moveStick->press({0, 1});
  seconds(0.5f);
  engine::RigidBody& body = *rc.get<engine::RigidBody>();
  const glm::vec3 walking = body.velocity();
  ASSERT_GT(glm::length(flat(walking)), 1.0f);
  world.time().setTimeScale(0);
  world.steps(5, kStep);
  EXPECT_EQ(body.velocity(), walking) << "the last velocity stays on the body";
  world.time().setTimeScale(1);
}

TEST_F(WalkScene, RootMotionKeepsTheVerticalVelocity) {
  build();
  robotController& rc = spawnWalker(kStart, {.fixMove = 1.5f});
  seconds(0.5f);
  moveStick->press({0, 1});
  seconds(0.5f);
  engine::RigidBody& body = *rc.get<engine::RigidBody>();
  const engine::AnimationController& animator = *rc.get<engine::AnimationController>();
  body.setVelocity({0, -3, 0});
  rc.get<playerMovment>()->onRootMotion();
  const glm::vec3 expected = animator.deltaPosition() * 1.5f / world.time().delta();
  ASSERT_GT(glm::length(flat(expected)), 1.0f);
  EXPECT_NEAR(body.velocity().y, -3.0f, 1e-4f);
  EXPECT_NEAR(body.velocity().x, expected.x, 1e-4f);
  EXPECT_NEAR(body.velocity().z, expected.z, 1e-4f);
}

TEST_F(WalkScene, AFallingRobotKeepsFallingWhileItWalks) {
  build();
  robotController& rc = spawnWalker({100, 6, 100});
  moveStick->press({0, 1});
  seconds(0.4f);
  EXPECT_LT(rc.transform().position().y, 6.0f - 0.3f) << "gravity still acts";
  EXPECT_LT(rc.get<engine::RigidBody>()->velocity().y, -1.0f);
  EXPECT_GT(rc.transform().position().z, 100.3f) << "and the root motion moves it on";
}

}  // namespace
}  // namespace kestrune::testing
