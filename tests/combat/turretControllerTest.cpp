/*
 * Checks how a turret picks a target, turns to it and lets it go, using robots that are moved by
 * hand between frames. Robots entering or leaving the turret's sphere decide its enemy and the
 * recorded distance closesd; the enemy in turn drives the turning and the isshooting flag. Moves
 * need a few frames to show, so the tests run the world before they read the turret. The last test
 * builds its own world, with no joystick in it.
 */
#include <gtest/gtest.h>

#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/physics/SphereCollider.h"
#include "tests/combat/CombatFixture.h"

namespace kestrune::testing {
namespace {

using TurretTest = CombatFixture;

float turretYaw(robotController& rc) {
  return engine::math::yawDegrees(rc.entity().findChild("turret")->transform().forward());
}

TEST_F(TurretTest, NearestRobotInsideTheSphereStrictlyCloserReplacesAndAnyLeavingDrops) {
  robotController& shooter = spawn({.name = "shooter"}, {0, 0, 0});
  turretController& turret = turretOf(shooter);
  run(3 * kFrame);
  EXPECT_FALSE(turret.enemy) << "its own hull is never a target";

  robotController& far = spawn({.name = "far", .state = robotState::non}, {8, 0, 0});
  run(2 * kFrame);
  ASSERT_EQ(turret.enemy.get(), &far.entity());
  // The turret sits 1.5 above the robot's origin, so the distance is sqrt(8 * 8 + 1.5 * 1.5),
  // about 8.14.
  EXPECT_NEAR(turret.closesd, glm::length(glm::vec3(8, -1.5f, 0)), 1e-3f);
  EXPECT_TRUE(turret.isshooting);

  // The target backs off inside the sphere; a newcomer nearer than it is now, but not nearer than
  // its recorded distance, does not take over.
  far.transform().setPosition({12, 0, 0});
  // At about 9.12 the newcomer is nearer than the target's present 12.09 but not than the recorded
  // 8.14, which is the figure compared.
  robotController& near = spawn({.name = "near", .state = robotState::non}, {0, 0, 9});
  run(3 * kFrame);
  EXPECT_EQ(turret.enemy.get(), &far.entity());

  // Now about 6.18 away, below the recorded 8.14.
  near.transform().setPosition({0, 0, 6});
  run(2 * kFrame);
  EXPECT_EQ(turret.enemy.get(), &near.entity()) << "strictly closer replaces";

  // A robot that is not the target leaves: the target is dropped and chosen afresh.
  far.transform().setPosition({60, 0, 0});
  run(3 * kFrame);
  EXPECT_EQ(turret.enemy.get(), &near.entity());
  EXPECT_NEAR(turret.closesd, glm::length(glm::vec3(0, -1.5f, 6)), 1e-3f);

  // A robot leaving with nobody else inside leaves the turret without a target.
  near.transform().setPosition({0, 0, -60});
  run(3 * kFrame);
  EXPECT_FALSE(turret.enemy);
  EXPECT_FALSE(turret.isshooting);
  EXPECT_EQ(turret.closesd, 0);
}

TEST_F(TurretTest, ShapesNotTaggedRobotAreNeverTargets) {
  robotController& shooter = spawn({.name = "shooter"}, {0, 0, 0});
  spawn({.name = "supply", .state = robotState::non, .tag = "itembot"}, {5, 0, 0});
  run(5 * kFrame);
  EXPECT_FALSE(turretOf(shooter).enemy);
  EXPECT_FALSE(turretOf(shooter).isshooting);
}

TEST_F(TurretTest, SphereReachesTheRangeInWorldUnitsWhateverTheRobotsScale) {
  CombatRobot big{.name = "big"};
  big.weapons.push_back(gunRecord(10, 3, 0.5f, 2, 60, weaponRange::longRange));
  engine::Entity& e = world.spawn(robotTemplate(big), {0, 0, 0});
  e.transform().setLocalScale({2, 2, 2});
  robotController& rc = *e.get<robotController>();
  run(kFrame);
  // The radius is in the robot's local units, so the scale of 2 has to be divided out for the
  // sphere to reach 30 in the world. The robot at 27 lies beyond the bare 15 but within 15 * 2.
  EXPECT_FLOAT_EQ(turretOf(rc).mycollider->radius(), 15.0f);  // long range 30 / scale 2

  spawn({.name = "inside", .state = robotState::non}, {0, 0, 27});
  run(3 * kFrame);
  EXPECT_TRUE(turretOf(rc).enemy) << "a robot 27 units away is inside a 30-unit range";
}

TEST_F(TurretTest, TurnsAtFourRadiansPerSecondWithoutOvershootAndReturnsAtOneHundredDegreesPerSecond) {
  robotController& shooter = spawn({.name = "shooter"}, {0, 0, 0});
  robotController& target = spawn({.name = "target", .state = robotState::non}, {10, 0, 0});
  run(kFrame);  // sees isOnGround; holds still this frame
  EXPECT_NEAR(turretYaw(shooter), 0.0f, 1e-3f);

  const float step = 4.0f * kFrame * engine::math::kRadToDeg;  // degrees per frame
  float previous = 0;
  int frames = 0;
  // The cap of 100 frames ends the loop if the turret stops short of its target.
  while (turretYaw(shooter) < 90.0f - 1e-3f && frames < 100) {
    run(kFrame);
    ++frames;
    const float yaw = turretYaw(shooter);
    EXPECT_LE(yaw, 90.0f + 1e-3f) << "never past the target";
    // A full step until less than a step remains, then just the remainder, which is why the frame
    // count below is rounded up.
    EXPECT_NEAR(yaw - previous, std::min(step, 90.0f - previous), 1e-2f) << "frame " << frames;
    previous = yaw;
  }
  EXPECT_EQ(frames, int(std::ceil(90.0f / step)));
  run(5 * kFrame);
  EXPECT_NEAR(turretYaw(shooter), 90.0f, 1e-3f);

  target.transform().setPosition({0, 0, -80});  // out of range: no target, back to the body
  run(kFrame);
  run(kFrame);
  // The speed is measured from the second frame to the third, leaving the first frames for the
  // turret to notice that the target has gone.
  const float afterTwo = turretYaw(shooter);
  run(kFrame);
  EXPECT_NEAR(afterTwo - turretYaw(shooter), 100.0f * kFrame, 1e-2f);
  run(1.0f);
  // deltaAngle compares around the circle, so a heading just under 360 also counts as close to 0.
  EXPECT_NEAR(engine::math::deltaAngle(0.0f, turretYaw(shooter)), 0.0f, 1e-2f) << "back on the body's heading";
}

TEST_F(TurretTest, IdleRobotNeverTurnsWhileRobotsPass) {
  robotController& idle = spawn({.name = "idle", .state = robotState::non}, {0, 0, 0});
  robotController& passer = spawn({.name = "passer", .state = robotState::non}, {6, 0, 0});
  for (int i = 0; i < 20; ++i) {
    // Passes from z = -10 to 9 at x = 6, well within reach, so the turret's stillness comes from
    // its own robot's idle state and not from a lack of robots nearby.
    passer.transform().setPosition({6, 0, float(i) - 10});
    run(kFrame);
  }
  EXPECT_FALSE(turretOf(idle).isshooting);
  EXPECT_NEAR(turretYaw(idle), 0.0f, 1e-3f);
  EXPECT_FALSE(turretOf(idle).waitforground);
}

TEST_F(TurretTest, WaitsForTheMatchToStart) {
  configs->isGameStarted = false;
  robotController& shooter = spawn({.name = "shooter"}, {0, 0, 0});
  spawn({.name = "target", .state = robotState::non}, {10, 0, 0});
  run(10 * kFrame);
  EXPECT_FALSE(turretOf(shooter).isshooting);
  EXPECT_NEAR(turretYaw(shooter), 0.0f, 1e-3f);
  configs->isGameStarted = true;
  // The target was inside the sphere before the start, so the turret must take it up without a new
  // entry.
  run(3 * kFrame);
  EXPECT_TRUE(turretOf(shooter).isshooting);
}

TEST(TurretWithoutJoystick, DisablesItselfAndItsGuns) {
  engine::World world;
  world.ensureSystem<engine::PhysicsSystem>();
  engine::Entity& rules = world.createEntity("rules");
  // With the match started, a disabled turret or gun cannot be put down to waiting for the start.
  rules.add<gameConfigs>().isGameStarted = true;
  engine::Template display("display", [](engine::Entity& root) {
    root.setTag("robot");
    robotController& rc = root.add<robotController>();
    rc.weapons = {gunRecord(10, 3, 0.5f, 1)};
    engine::Entity& turret = root.createChild("turret");
    weapon& w = turret.createChild("gun").add<weapon>();
    // The gun is linked to its robot before addRobotCombat sets up the rest, and as the turret's
    // first child it is the child(0) checked at the end.
    w.robotRC = rc;
    content::addRobotCombat(root, rc);
  });
  engine::Entity& robot = world.spawn(display);
  world.steps(3, kFrame);
  EXPECT_FALSE(robot.findChild("turret")->get<turretController>()->enabled());
  EXPECT_FALSE(robot.findChild("turret")->child(0)->get<weapon>()->enabled());
}

}  // namespace
}  // namespace kestrune::testing
