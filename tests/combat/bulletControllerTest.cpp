/*
 * Fires pooled bullets into a small arena and checks what a hit changes: shield, health, kill
 * count, HUD figures and the floating damage number. A typical test places a victim at the origin,
 * fires, runs the world for a fraction of a second and reads the results. Other tests follow the
 * bullet itself: what stops it, and when it goes back to the pool. A bullet can still be read
 * after its hit because its copy is parked for reuse, not destroyed.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "tests/combat/CombatFixture.h"

namespace kestrune::testing {
namespace {

const glm::vec3 kForward{0, 0, 1};

// The victim stands at the origin; bullets come from 5 units behind it at turret height. Turrets
// stay quiet (match not started), so only the bullets a test fires fly.
class BulletTest : public CombatFixture {
 protected:
  void SetUp() override {
    CombatFixture::SetUp();
    configs->isGameStarted = false;
  }
  bulletController& fireAtOrigin(robotController* shooter, float damage) {
    return fire(shooter, {0, 1.5f, -5}, kForward, damage);
  }
  // Stands at (60, 0, 60), well off the line of fire along x = 0. The name given to configs is the
  // one killsOf("shooter") asks for, so the two strings must stay the same.
  robotController& shooterOf(robotState state) {
    robotController& rc = spawn({.name = "shooter", .state = state}, {60, 0, 60});
    configs->setBotName("shooter");
    return rc;
  }
};

// One shot with the state before and after it. hudDamage and hudKills rise only for a shooter in
// the player state, while kills counts for a bot as well.
struct DamageCase {
  const char* name;
  robotState victimState;
  float shild, health;
  robotState shooterState;
  float damage;
  float shildAfter, healthAfter;
  float hudDamage;
  int kills;
  const char* hudKills;
};

class BulletDamage : public BulletTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(BulletDamage, ShieldBeforeHealthPlayerHalvedAndCredit) {
  const DamageCase& c = GetParam();
  robotController& victim = spawn({.name = "victim", .state = c.victimState, .health = c.health, .shild = c.shild}, {0, 0, 0});
  robotController& shooter = shooterOf(c.shooterState);
  bulletController& bullet = fireAtOrigin(&shooter, c.damage);
  run(0.3f);
  EXPECT_FALSE(bullet.isFlying());
  EXPECT_FLOAT_EQ(healthOf(victim).shild, c.shildAfter);
  EXPECT_FLOAT_EQ(healthOf(victim).health, c.healthAfter);
  EXPECT_FLOAT_EQ(hud->damage, c.hudDamage);
  EXPECT_EQ(killsOf("shooter"), c.kills);
  EXPECT_EQ(hudKills->text, c.hudKills);
}

// A shield above zero takes the whole hit and passes nothing on: 10 - 25 leaves -15 and health
// stays 100. With the shield at 0, a victim in the player state loses half, 100 - 25 / 2 = 87.5,
// while a bot loses it all, 10 - 12 = -2. Health of exactly 0 already counts as a kill, as 20 - 20
// shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, BulletDamage,
    ::testing::Values(
        DamageCase{"shield_takes_all_and_may_go_negative", robotState::player, 10, 100, robotState::ai, 25, -15, 100, 0, 0, "0"},
        DamageCase{"player_health_takes_half", robotState::player, 0, 100, robotState::ai, 25, 0, 87.5f, 0, 0, "0"},
        DamageCase{"player_kills_a_bot", robotState::ai, 0, 20, robotState::player, 20, 0, 0, 20, 1, "1"},
        DamageCase{"player_tally_counts_shield_hits", robotState::ai, 5, 20, robotState::player, 20, -15, 20, 20, 0, "0"},
        DamageCase{"bot_kills_a_bot_without_hud_credit", robotState::ai, 0, 10, robotState::ai, 12, 0, -2, 0, 1, "0"}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST_F(BulletTest, TwoBulletsOnARobotAtZeroCreditOneKill) {
  robotController& victim = spawn({.name = "victim", .health = 10}, {0, 0, 0});
  robotController& shooter = shooterOf(robotState::ai);
  // The bullets fly side by side, 0.2 off the centre line each way. One takes health from 10 to 0
  // and earns the kill; the other goes on to -10 and must not earn a second.
  fire(&shooter, {-0.2f, 1.5f, -5}, kForward, 10);
  fire(&shooter, {0.2f, 1.5f, -5}, kForward, 10);
  run(0.3f);
  EXPECT_FLOAT_EQ(healthOf(victim).health, -10);
  EXPECT_EQ(killsOf("shooter"), 1) << "the second bullet still deals damage but the elimination counts once";
}

TEST_F(BulletTest, ShooterDestroyedBeforeTheHitDealsDamageAndCreditsNothing) {
  robotController& victim = spawn({.name = "victim", .health = 10}, {0, 0, 0});
  robotController& shooter = shooterOf(robotState::player);
  bulletController& bullet = fireAtOrigin(&shooter, 15);
  // The bullet is already out when its shooter goes, so the hit must cope with a shooter that no
  // longer exists. Damage still lands, 10 - 15 = -5.
  world.destroy(shooter.entity());
  run(0.3f);
  EXPECT_FALSE(bullet.isFlying());
  EXPECT_FLOAT_EQ(healthOf(victim).health, -5);
  EXPECT_EQ(hud->damage, 0);
  EXPECT_EQ(killsOf("shooter"), 0);
  EXPECT_EQ(hudKills->text, "0");
}

TEST_F(BulletTest, OwnRobotIsIgnoredOnLeavingTheMuzzle) {
  robotController& shooter = spawn({.name = "shooter"}, {0, 0, -5});
  robotController& target = spawn({.name = "target", .health = 50}, {0, 0, 0});
  bulletController& bullet = fire(&shooter, {0, 1.0f, -5}, kForward, 10);  // starts inside its own hull
  // Two frames show that the overlap at the start did not end the flight; the longer run lets the
  // bullet reach the target.
  run(2 * kFrame);
  EXPECT_TRUE(bullet.isFlying());
  run(0.3f);
  EXPECT_FLOAT_EQ(healthOf(shooter).health, 100);
  EXPECT_FLOAT_EQ(healthOf(target).health, 40);
}

TEST_F(BulletTest, SupplyRobotIsDamagedButNeverCreditsAKill) {
  robotController& supply = spawn({.name = "supply", .state = robotState::non, .health = 10, .tag = "itembot"}, {0, 0, 0});
  robotController& shooter = shooterOf(robotState::player);
  fireAtOrigin(&shooter, 20);
  run(0.3f);
  EXPECT_FLOAT_EQ(healthOf(supply).health, -10);
  EXPECT_FLOAT_EQ(hud->damage, 20);
  EXPECT_EQ(killsOf("shooter"), 0);
  EXPECT_EQ(hudKills->text, "0");
}

TEST_F(BulletTest, StopsOnTheGroundAndReturnsToThePoolAfterUnspawnTime) {
  bulletController& bullet = fire(nullptr, {0, 4, 0}, {0, -1, 0}, 10);
  const engine::Template& tmpl = *bullet.entity().sourceTemplate();
  // Taken while the bullet is out, so its return must raise the count by exactly one.
  const size_t parked = pool->parkedCount(tmpl);
  run(0.3f);
  ASSERT_FALSE(bullet.isFlying());
  EXPECT_NEAR(bullet.transform().position().y, 0.0f, 0.8f);
  EXPECT_EQ(bullet.bulletSpeed, 0);
  for (const auto& look : bullet.deactives) EXPECT_FALSE(look->activeSelf());
  // At 0.3 + 2.5 = 2.8 s the bullet is still out and at 3.3 s it is parked, so its wait has to end
  // between those times.
  run(2.5f);
  EXPECT_TRUE(bullet.entity().activeInHierarchy()) << "still waiting out unspawnTime";
  run(0.5f);
  EXPECT_FALSE(bullet.entity().activeInHierarchy());
  EXPECT_EQ(pool->parkedCount(tmpl), parked + 1);
}

TEST_F(BulletTest, ObjectsOutsideTheGroundThatAreNoRobotsDoNotStopIt) {
  // Lies across the path from z = -2.25 to -1.75. Being outside the ground's hierarchy lets the
  // bullet through; the wall in the speed test is a child of the ground and stops it.
  engine::Entity& prop = world.createEntity("crate");  // not under the ground, not a robot
  prop.transform().setPosition({0, 1.5f, -2});
  prop.add<engine::BoxCollider>().setSize({2, 2, 0.5f});
  robotController& target = spawn({.name = "target", .health = 50}, {0, 0, 0});
  fireAtOrigin(nullptr, 10);
  run(0.4f);
  EXPECT_FLOAT_EQ(healthOf(target).health, 40);
}

// However far a bullet flies in one step, it stops at the first thing in its way: a thin wall
// shields the robot behind it, and of two robots in line the nearer one takes the hit.
class BulletSpeed : public BulletTest, public ::testing::WithParamInterface<float> {};

// At 400 units a second even a hundredth of a second covers 4 units, twenty times the wall's
// thickness, so checking only where a step ends could miss the wall.
TEST_P(BulletSpeed, StopsAtTheFirstThingInItsWay) {
  const float speed = GetParam();
  engine::Entity& wall = ground->createChild("thin wall");
  // The near face is at z = -2 - 0.2 / 2 = -2.1, so a bullet 0.6 long comes to rest with its
  // centre near -2.4.
  wall.transform().setPosition({0, 1.5f, -2});
  wall.add<engine::BoxCollider>().setSize({3, 3, 0.2f});
  robotController& behind = spawn({.name = "behind", .health = 50}, {0, 0, 0});
  bulletController& bullet = fire(nullptr, {0, 1.5f, -5}, kForward, 10, speed);
  run(0.4f);
  EXPECT_FALSE(bullet.isFlying());
  EXPECT_FLOAT_EQ(healthOf(behind).health, 50) << "the wall took it";
  // It stops touching the wall's near face (its box is 0.6 long), not inside or past it.
  EXPECT_NEAR(bullet.transform().position().z, -2.1f - bullet.size.z * 0.5f, 0.05f);

  world.destroy(wall);
  world.step(kFrame);  // gone at the end of the frame
  robotController& nearer = spawn({.name = "nearer", .health = 50}, {0, 0, -1.2f});
  fire(nullptr, {0, 1.5f, -5}, kForward, 10, speed);
  run(0.4f);
  EXPECT_FLOAT_EQ(healthOf(nearer).health, 40);
  EXPECT_FLOAT_EQ(healthOf(behind).health, 50);
}

INSTANTIATE_TEST_SUITE_P(UnitsPerSecond, BulletSpeed, ::testing::Values(40.0f, 150.0f, 400.0f));

TEST_F(BulletTest, ABulletFiredFromInsideAnotherRobotHitsItAtOnce) {
  robotController& victim = spawn({.name = "victim", .health = 50}, {0, 0, 0});
  // With no shooter there is no own robot to ignore, so the overlap that the muzzle test lets pass
  // counts here as a hit.
  bulletController& bullet = fire(nullptr, {0, 1.0f, 0.2f}, kForward, 10);
  world.step(kFrame);
  EXPECT_FALSE(bullet.isFlying());
  EXPECT_FLOAT_EQ(healthOf(victim).health, 40);
}

TEST_F(BulletTest, AMissReturnsToThePoolWithinItsFlightBound) {
  bulletController& bullet = fire(nullptr, {0, 1.5f, 0}, kForward, 10, 40);
  // Distance over speed gives the time to reach the limit, and the checks sit 0.1 s either side of
  // it. A miss is parked directly, without the wait that follows an impact.
  const float bound = bullet.maxFlightDistance / 40.0f;  // seconds
  run(bound - 0.1f);
  EXPECT_TRUE(bullet.isFlying());
  run(0.2f);
  EXPECT_FALSE(bullet.entity().activeInHierarchy());
  EXPECT_EQ(pool->parkedCount(*bullet.entity().sourceTemplate()), 1u);
}

TEST_F(BulletTest, ABulletWithoutSpeedStillReturnsAfterItsFlightTime) {
  // At speed 0 the distance limit is never reached, so the time limit has to bring the bullet
  // back.
  bulletController& bullet = fire(nullptr, {0, 1.5f, 0}, kForward, 10, 0);
  run(bullet.maxFlightSeconds + 0.1f);
  EXPECT_FALSE(bullet.entity().activeInHierarchy());
}

TEST_F(BulletTest, AReusedBulletShowsItsLooksAndAFreshMuzzleFlashAtTheMuzzle) {
  bulletController& first = fire(nullptr, {0, 4, 0}, {0, -1, 0}, 10);
  run(3.5f);
  ASSERT_FALSE(first.entity().activeInHierarchy());
  const glm::vec3 muzzle{3, 1.5f, 3};
  // Fired between frames here, so it would fly a step before the frame ends; a gun fires inside the
  // frame, after the physics. Without speed it stays at the muzzle either way.
  bulletController& again = fire(nullptr, muzzle, kForward, 10, 0);
  EXPECT_EQ(&again, &first) << "taken from the pool, not made anew";
  EXPECT_TRUE(again.isFlying());
  for (const auto& look : again.deactives) EXPECT_TRUE(look->activeSelf());
  world.step(kFrame);
  bool flashAtMuzzle = false;
  // Looks for a copy of the muzzle prefab within 0.001 of the muzzle. The first shot left from (0,
  // 4, 0), so a flash remaining from it cannot match.
  for (engine::Entity* e : world.findAllWithTag("Untagged")) {
    if (e->sourceTemplate() == again.muzzlePrefab && glm::length(e->transform().position() - muzzle) < 1e-3f) {
      flashAtMuzzle = true;
    }
  }
  EXPECT_TRUE(flashAtMuzzle);
}

TEST_F(BulletTest, ThePlayersHitsShowTheDamageAtTheVictim) {
  robotController& victim = spawn({.name = "victim", .health = 100, .shild = 5}, {0, 0, 0});
  robotController& shooter = shooterOf(robotState::player);
  // The 12 goes whole into a shield of 5, leaving -7, and the number shows all 12. With the shield
  // below zero, the next 8 falls on health.
  fireAtOrigin(&shooter, 12);
  run(0.3f);
  EXPECT_EQ(numberText->text, "12");
  EXPECT_EQ(numberText->color.b, 1.0f) << "blue on the shield";
  EXPECT_NEAR(numbers->transform().position().x, victim.transform().position().x, 1e-3f);
  fireAtOrigin(&shooter, 8);
  run(0.3f);
  EXPECT_EQ(numberText->text, "8");
  EXPECT_EQ(numberText->color.r, 1.0f) << "yellow on health";
  EXPECT_EQ(numberText->color.g > 0.8f, true);
}

// Two robots fight for a while: every bullet the pool made is parked or out, never lost, and once
// the guns stop every one of them comes back.
TEST_F(CombatFixture, EveryBulletTakenIsBackInThePoolOrInFlight) {
  robotController& a = spawn({.name = "a", .health = 1e6f}, {0, 0, 0});
  robotController& b = spawn({.name = "b", .health = 1e6f}, {0, 0, 5});
  run(6.0f);
  EXPECT_LT(healthOf(a).health, 1e6f);
  EXPECT_LT(healthOf(b).health, 1e6f);
  const auto bullets = allBullets();
  ASSERT_FALSE(bullets.empty());
  size_t parked = 0;
  // The sum covers all the combat pool's templates, so it may exceed the parked bullets; the check
  // below is therefore "at most".
  for (const engine::Template* tmpl : content::combatPoolTemplates()) parked += pool->parkedCount(*tmpl);
  size_t out = 0;
  size_t parkedBullets = 0;
  for (bulletController* bullet : bullets) {
    if (bullet->entity().activeInHierarchy()) {
      ++out;
    } else {
      ++parkedBullets;
      EXPECT_EQ(bullet->entity().parent(), &pool->entity());
    }
  }
  EXPECT_EQ(out + parkedBullets, bullets.size());
  EXPECT_LE(parkedBullets, parked);

  // Six seconds must cover the longest remaining flight plus the wait after an impact.
  for (robotController* rc : {&a, &b}) gunOf(*rc).setEnabled(false);  // guns stop
  run(6.0f);
  for (bulletController* bullet : allBullets()) EXPECT_FALSE(bullet->entity().activeInHierarchy());
  EXPECT_EQ(allBullets().size(), bullets.size()) << "no copy destroyed or made while the guns were still";
}

}  // namespace
}  // namespace kestrune::testing
