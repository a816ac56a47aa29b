// Capture points on the real physics: timing, reset, cool-down, a second robot, the hand-over.
#include <gtest/gtest.h>

#include "ai/newaimovment.h"
#include "ai/playerMovment.h"
#include "battle/robotGetter.h"
#include "battle/gameConfigs.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "tests/battle/SupplyFixture.h"

namespace kestrune::testing {
namespace {

constexpr glm::vec3 kPoint{50, 0, 50};
constexpr glm::vec3 kOnPoint{52.5f, 0, 50};   // hull beside the idle robot's, inside the volume
// This is 70 units from kPoint on both x and z, well clear of the capture volume and of the idle
// robot.
constexpr glm::vec3 kAway{120, 0, 120};

// Every test starts with one point at kPoint that offers a legendary robot. `point` and `idle` are
// plain pointers into the inherited world. `idle` goes on naming the first idle body after a
// capture, when point->itembot already refers to another one, so tests can check both sides of the
// swap.
class RobotCapture : public SupplyFixture {
 protected:
  void SetUp() override {
    SupplyFixture::SetUp();
    engine::Entity& pointObject = world.spawn(content::capturePointTemplate(), kPoint);
    point = pointObject.get<robotGetter>();
    point->makebot(&botTemplate({.rarity = robotType::legendary, .name = "Bastion", .maxHealth = 900}));
    idle = point->itembot.get();
  }

  // The ring doubles as the measure of progress. It grows by timetoget per second, so at 0.1 it
  // reads 0.5 after 250 steps of 0.02 s.
  float ring() const { return point->circleImage->fillAmount; }
  // Steps until the point's idle robot changes, at most `limit` seconds; returns the seconds taken.
  double untilCapture(double limit) {
    engine::Entity* before = point->itembot.get();
    // Adding 0.5 rounds to whole steps, so a quotient that falls just short of a whole number
    // doesn't lose one: 11 s at 0.02 s gives 550 steps.
    for (int frame = 1; frame <= int(limit / kFrame + 0.5); ++frame) {
      world.step(kFrame);
      if (point->itembot.get() != before) return frame * kFrame;
    }
    // A timeout gives -1, which fails both the ASSERT_GT(..., 0) checks and the comparisons with
    // an expected time.
    return -1;
  }

  robotGetter* point = nullptr;
  engine::Entity* idle = nullptr;
};

TEST_F(RobotCapture, MakebotPutsAnIdleTaggedCopyOnThePointWithItsMarkAndName) {
  ASSERT_NE(idle, nullptr);
  EXPECT_TRUE(idle->compareTag("itembot"));
  EXPECT_EQ(rcOf(*idle).botstate, robotState::non);
  EXPECT_EQ(point->robotname->text, "Bastion");
  EXPECT_TRUE(point->hex_legendary->activeSelf());
  EXPECT_FALSE(point->hex_common->activeSelf());
  EXPECT_FALSE(point->hex_rare->activeSelf());
  EXPECT_FALSE(point->hex_epic->activeSelf());
  // The value is the share of the ring filled per second: 1 / 0.1 gives the ten seconds that the
  // other tests wait for.
  EXPECT_FLOAT_EQ(point->timetoget, 0.1f);
}

TEST_F(RobotCapture, TakesTenSecondsOfStanding) {
  gameConfigs& rules = world.createEntity("rules").add<gameConfigs>();
  spawnBot({.state = robotState::ai}, kOnPoint);
  world.steps(250, kFrame);
  EXPECT_TRUE(point->capturing());
  EXPECT_NEAR(ring(), 0.5f, 0.01f);
  // Half the ring is filled by now, so 5 s remain and the limit leaves one second to spare.
  const double rest = untilCapture(6.0);
  EXPECT_NEAR(5.0 + rest, 10.0, 0.05);
  EXPECT_EQ(rules.captures, 1) << "the match counts the capture";
}

TEST_F(RobotCapture, OneStepAwayResetsTheRing) {
  engine::Entity& bot = spawnBot({.state = robotState::ai}, kOnPoint);
  world.steps(400, kFrame);  // 8 s
  EXPECT_NEAR(ring(), 0.8f, 0.01f);
  bot.transform().setPosition(kAway);
  world.step(kFrame);
  EXPECT_FALSE(point->capturing());
  EXPECT_FLOAT_EQ(ring(), 0.0f);
  bot.transform().setPosition(kOnPoint);
  // Had the 0.8 been kept, the capture would come after about 2 s instead.
  const double again = untilCapture(12.0);
  EXPECT_NEAR(again, 10.0, 0.05) << "a full ten seconds after coming back";
}

TEST_F(RobotCapture, AfterACaptureTheCoolDownRunsFiveSecondsOfStandingBeforeTenMore) {
  engine::Entity& bot = spawnBot({.state = robotState::ai, .name = "walker"}, kOnPoint);
  ASSERT_GT(untilCapture(11.0), 0);
  EXPECT_EQ(point->itembot.get(), &bot);
  EXPECT_FLOAT_EQ(point->coolDownLeft(), 5.0f);
  // The new body stands inside the moved point: five seconds of cool-down, then ten of capture.
  const double back = untilCapture(16.0);
  // The 5 s of cool-down and 10 s of capture add up; 0.1 allows for five steps of difference.
  EXPECT_NEAR(back, 15.0, 0.1);
  EXPECT_EQ(point->itembot.get(), idle) << "the driver took its first body back";
}

TEST_F(RobotCapture, CoolDownRunsDownOnlyWhileARobotStandsOnThePoint) {
  engine::Entity& bot = spawnBot({.state = robotState::ai}, kOnPoint);
  ASSERT_GT(untilCapture(11.0), 0);
  // The body left on the point now carries the tag "itembot", so looking for "robot" finds the
  // driven one.
  engine::Entity& driven = *world.findWithTag("robot");
  ASSERT_EQ(&driven, idle);
  driven.transform().setPosition(kAway);
  // Ten seconds is twice the cool-down, so a timer that ran without a robot on the point would
  // have reached zero.
  world.steps(500, kFrame);
  EXPECT_FLOAT_EQ(point->coolDownLeft(), 5.0f);
  // The capture moved the point under the old body, so the way back is measured from that body and
  // not from kPoint.
  driven.transform().setPosition({bot.transform().position().x - 2.5f, 0, 50});
  EXPECT_NEAR(untilCapture(16.0), 15.0, 0.1);
}

TEST_F(RobotCapture, ASecondRobotIsIgnoredUntilTheFirstLeaves) {
  engine::Entity& first = spawnBot({.state = robotState::player, .name = "first"}, kOnPoint);
  world.steps(150, kFrame);
  // The second robot arrives after 3 s, on the other side of the idle one. Restarting the ring
  // would leave it at 0.3 after 6 s, and counting both robots would bring it to 0.9; only the
  // first robot's time gives 0.6.
  engine::Entity& second = spawnBot({.state = robotState::ai, .name = "second"}, {47.5f, 0, 50});
  world.steps(150, kFrame);  // 6 s in
  EXPECT_NEAR(ring(), 0.6f, 0.01f) << "the second robot neither restarts nor speeds up the ring";
  first.transform().setPosition(kAway);
  world.step(kFrame);
  // The ring went back to 0 and the second robot's first frame of capture began in the same step.
  EXPECT_NEAR(ring(), kFrame * point->timetoget, 1e-5f);
  const double taken = untilCapture(11.0);
  // The step that moved the first robot away already counted for the second one, so it is added to
  // the time measured afterwards.
  EXPECT_NEAR(taken + kFrame, 10.0, 0.1);
  EXPECT_EQ(point->itembot.get(), &second);
  EXPECT_EQ(rcOf(*idle).botstate, robotState::ai);
  EXPECT_EQ(rcOf(first).botstate, robotState::player);
}

TEST_F(RobotCapture, PlayerMovesIntoTheNewBodyWithCameraHudShieldAndAmmo) {
  engine::Entity& old = spawnBot({.state = robotState::player, .name = "Player", .shild = 30}, kOnPoint);
  world.step(kFrame);  // hit points and ammunition are set before the first frame; change them after
  hsOf(old).health = 40;
  hsOf(old).ammo = 77;
  rcOf(old).collectedMass = 150;
  ASSERT_EQ(configs->playerBot.get(), &old);
  // Read before the capture, because the check below is that the swap leaves this body's own hit
  // points alone.
  const float idleHealth = hsOf(*idle).health;
  ASSERT_GT(untilCapture(11.0), 0);

  EXPECT_EQ(configs->playerBot.get(), idle);
  EXPECT_EQ(camera->player.get(), idle);
  EXPECT_EQ(hud->playerRC.get(), idle->get<robotController>());
  EXPECT_EQ(hud->playerHS.get(), idle->get<healthScript>());
  EXPECT_EQ(rcOf(*idle).botstate, robotState::player);
  EXPECT_TRUE(idle->get<playerMovment>()->enabled());
  EXPECT_TRUE(idle->compareTag("robot"));
  EXPECT_EQ(rcOf(old).botstate, robotState::non);
  EXPECT_FALSE(old.get<playerMovment>()->enabled());
  EXPECT_TRUE(old.compareTag("itembot"));

  // Shield and ammunition travel with the driver, while hit points, mass and name belong to the
  // body.
  EXPECT_FLOAT_EQ(hsOf(*idle).shild, 30.0f);
  EXPECT_FLOAT_EQ(hsOf(*idle).ammo, 77.0f);
  EXPECT_FLOAT_EQ(hsOf(*idle).health, idleHealth) << "hit points stay with each body";
  EXPECT_FLOAT_EQ(hsOf(old).health, 40.0f);
  EXPECT_EQ(rcOf(old).collectedMass, 150) << "mass stays with the body";
  EXPECT_EQ(rcOf(*idle).collectedMass, 0);
  EXPECT_EQ(rcOf(*idle).robotName, "Bastion");

  // Neither body moved; the point moved under the old body, keeping its own height.
  EXPECT_NEAR(idle->transform().position().x, kPoint.x, 0.05f);
  const glm::vec3 oldAt = old.transform().position();
  EXPECT_NEAR(oldAt.x, kOnPoint.x, 0.05f);
  const glm::vec3 pointAt = point->transform().position();
  // The point takes x and z from the old body, so these match exactly; the bodies themselves are
  // under physics and are compared with a tolerance.
  EXPECT_FLOAT_EQ(pointAt.x, oldAt.x);
  EXPECT_FLOAT_EQ(pointAt.z, oldAt.z);
  EXPECT_FLOAT_EQ(pointAt.y, kPoint.y);
  // The label and the mark now describe the body that was left behind.
  EXPECT_EQ(point->robotname->text, "Player");
  EXPECT_TRUE(point->hex_common->activeSelf());
  EXPECT_FALSE(point->hex_legendary->activeSelf());
  EXPECT_FALSE(point->capturing());
  EXPECT_FLOAT_EQ(ring(), 0.0f);
}

TEST_F(RobotCapture, ComputerRobotHandsItsStateToTheNewBody) {
  // The player's robot stands far off the point, so the camera and playerBot have a binding that a
  // wrong hand-over would visibly change.
  engine::Entity& player = spawnBot({.state = robotState::player, .name = "Player"}, kAway);
  engine::Entity& old = spawnBot({.state = robotState::ai, .name = "Computer"}, kOnPoint);
  ASSERT_GT(untilCapture(11.0), 0);
  EXPECT_EQ(rcOf(*idle).botstate, robotState::ai);
  EXPECT_TRUE(idle->get<newaimovment>()->enabled());
  EXPECT_EQ(rcOf(old).botstate, robotState::non);
  EXPECT_FALSE(old.get<newaimovment>()->enabled());
  EXPECT_EQ(configs->playerBot.get(), &player) << "a computer capture leaves the player's view alone";
  EXPECT_EQ(camera->player.get(), &player);
}

TEST_F(RobotCapture, IdleRobotsAndNonRobotShapesDoNotCapture) {
  engine::Entity& other = spawnBot({}, kOnPoint);
  other.setTag("itembot");
  // Twelve seconds is longer than a full capture, so one that had started would be finished by
  // now.
  world.steps(600, kFrame);
  EXPECT_EQ(point->itembot.get(), idle);
  EXPECT_FALSE(point->capturing());
  EXPECT_FLOAT_EQ(ring(), 0.0f);
}

TEST_F(RobotCapture, DestroyedIdleRobotTakesItsPointWithIt) {
  // The reference turns false once the entity is gone, whereas the plain `point` pointer must not
  // be used after that.
  engine::Ref<engine::Entity> pointObject = point->entity();
  world.destroy(*idle);
  world.step(kFrame);  // the idle robot goes at the end of this frame
  world.step(kFrame);  // the point sees it gone and goes at the end of this one
  EXPECT_FALSE(pointObject);
}

}  // namespace
}  // namespace kestrune::testing
