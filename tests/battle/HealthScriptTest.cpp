// Hit points: the bullet rule, the zone burn through the real safe-zone volume, the health bar and
// the destruction of robots built from the game's own templates.
#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "battle/BattleLayers.h"
#include "battle/healthScript.h"
#include "battle/zoneScript.h"
#include "battle/ObjectPool.h"
#include "content/ArenaContent.h"
#include "content/RobotTemplates.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/Image.h"

namespace kestrune::testing {
namespace {

// The battle fixture plus the arena's layers, a zone with its safe-zone volume, and robots made
// from the catalogue.
class HealthFixture : public BattleFixture {
 protected:
  // The explosion templates are registered with the pool here, so a finished explosion is parked
  // and can be counted; a template the pool does not know would be destroyed on return instead.
  void SetUp() override {
    BattleFixture::SetUp();
    world.ensureSystem<engine::PhysicsSystem>().setLayers(content::arenaData().layerMatrix);
    ObjectPool& pool = world.createEntity("pool").add<ObjectPool>();
    pool.templates = content::arenaTemplates().explosions;
  }

  // Builds the zone and its trigger sphere as two separate entities and links them through
  // zone.safezone. The sphere is sized by the entity's scale, so a test can later move or shrink
  // the zone through the transform of safe alone. Call it before the first step, so that robots
  // meet the volume from their first frame.
  zoneScript& addZone(float damage, glm::vec3 centre = {0, 0, 0}, float radius = 20) {
    engine::Entity& zoneObject = world.createEntity("zone");
    zoneObject.setTag("zone");
    zoneScript& zone = zoneObject.add<zoneScript>();
    zone.zoneDamage = damage;
    safe = &world.createEntity("safezone");
    safe->setTag("safezone");
    safe->setLayer(layers::safezone);
    safe->transform().setPosition(centre);
    safe->transform().setLocalScale(glm::vec3(radius));
    engine::SphereCollider& volume = safe->add<engine::SphereCollider>();
    // A unit sphere makes the scale equal to the radius: scale 20 reaches 20 units from the
    // centre, and scale 0 leaves no volume at all.
    volume.setRadius(1);
    volume.setTrigger(true);
    zone.safezone = safe;
    return zone;
  }

  // Spawns a catalogue robot and sets its state before any frame has run, so its start-up code
  // already sees whether it is driven. The name must exist in the catalogue, because the template
  // is dereferenced right after the check.
  healthScript& dropRobot(robotState state, glm::vec3 at, const char* name = "Bolt") {
    const engine::Template* tmpl = content::robotTemplate(name);
    EXPECT_NE(tmpl, nullptr);
    engine::Entity& robot = world.spawn(*tmpl, at);
    robot.get<robotController>()->setRobotState(state);
    // These scenes have no ground: the robot stays where it was put instead of falling away.
    if (auto* body = robot.get<engine::RigidBody>()) body->setUseGravity(false);
    return *robot.get<healthScript>();
  }

  // Converts seconds to whole frames. Rounding matters: a quotient that lands just under a whole
  // number would lose a frame if it were truncated.
  void run(double seconds) { world.steps(int(std::lround(seconds / kFrame)), kFrame); }

  // Set by addZone and null until then; the world owns the entity.
  engine::Entity* safe = nullptr;
};

// One bullet against a robot that starts at 100 hit points. The name becomes part of the test's
// name, so it may hold letters, digits and underscores and must be unique.
struct BulletCase {
  const char* name;
  robotState state;
  float shield;
  float damage;
  float health;  // after the bullet, from 100
  // May be negative, because a shield absorbs the whole bullet even when it is smaller than the
  // damage.
  float shieldAfter;
};

class BulletDamage : public BattleFixture, public ::testing::WithParamInterface<BulletCase> {};

// The frame runs first because start-up fills in the hit points; the shield is written afterwards
// so that start-up cannot overwrite it. The bullet is then applied by a direct call, with no
// projectile or collision involved.
TEST_P(BulletDamage, ShieldTakesWholeBulletsThenThePlayerTakesHalf) {
  const BulletCase& c = GetParam();
  robotController& rc = spawnRobot({.state = c.state});
  world.step(kFrame);
  healthScript& hs = *rc.get<healthScript>();
  hs.shild = c.shield;
  hs.takeBulletDamage(c.damage);
  EXPECT_FLOAT_EQ(hs.health, c.health);
  EXPECT_FLOAT_EQ(hs.shild, c.shieldAfter);
}

// A shield above zero pays in full and nothing spills over: 5 - 30 leaves -25 with health still
// 100. At zero or below the health pays, halved for the player: 100 - 30 / 2 = 85, against 70 for
// the other two states. Halving never touches the shield, so 50 - 30 leaves 20 for the player too.
INSTANTIATE_TEST_SUITE_P(
    Health, BulletDamage,
    ::testing::Values(BulletCase{"small_shield_takes_the_whole_bullet", robotState::ai, 5, 30, 100, -25},
                      BulletCase{"player_takes_half", robotState::player, 0, 30, 85, 0},
                      BulletCase{"computer_takes_all", robotState::ai, 0, 30, 70, 0},
                      BulletCase{"idle_takes_all", robotState::non, 0, 30, 70, 0},
                      BulletCase{"negative_shield_counts_as_none", robotState::player, -25, 10, 95, -25},
                      BulletCase{"player_shield_is_not_halved", robotState::player, 50, 30, 100, 20}),
    [](const auto& info) { return std::string(info.param.name); });

// The first bullet takes the shield from 5 to -25. The second finds no positive shield, so it
// costs 100 - 30 = 70 hit points and leaves the -25 as it was.
TEST_F(BattleFixture, ShieldBelowZeroAfterOneBulletLetsTheNextReachTheHitPoints) {
  robotController& rc = spawnRobot({.state = robotState::ai});
  world.step(kFrame);
  healthScript& hs = *rc.get<healthScript>();
  hs.shild = 5;
  hs.takeBulletDamage(30);
  hs.takeBulletDamage(30);
  EXPECT_FLOAT_EQ(hs.shild, -25);
  EXPECT_FLOAT_EQ(hs.health, 70);
}

TEST_F(BattleFixture, StartsAtTheMaximumWithAmmunitionOnlyWhenDriven) {
  robotController& driven = spawnRobot({.state = robotState::ai});
  robotController& idle = spawnRobot({.state = robotState::non});
  // Changed after both robots exist but before the first frame, which shows that ammunition is
  // read from the configuration at start-up and not at creation.
  configs->FirstAmmo = 77;
  world.step(kFrame);
  EXPECT_FLOAT_EQ(driven.get<healthScript>()->health, 100);
  EXPECT_FLOAT_EQ(driven.get<healthScript>()->ammo, 77);
  EXPECT_FLOAT_EQ(idle.get<healthScript>()->ammo, 0);
  EXPECT_EQ(driven.get<healthScript>()->zoneInUse(), nullptr) << "no zone in this scene";
}

// Follows one robot through inside, outside and inside again. The robot stays put and the zone
// moves, so the contact changes without any driving code. Two frames follow each move, to let the
// new contact reach isinSafe before it is checked.
TEST_F(HealthFixture, BurnsOutsideTheZoneAtZoneDamagePerSecondWithTheBurnEffect) {
  addZone(4, {0, 0, 0}, 20);
  healthScript& hs = dropRobot(robotState::ai, {5, 0, 5});
  world.step(kFrame);
  world.step(kFrame);
  ASSERT_TRUE(hs.hasStarted()) << "the robot stands in the safe zone";
  ASSERT_TRUE(hs.isinSafe);
  const float full = hs.health;
  safe->transform().setPosition({200, 0, 200});  // the zone moves away from the robot
  world.step(kFrame);
  world.step(kFrame);
  ASSERT_FALSE(hs.isinSafe);
  // Sampled after the robot is known to be outside, so burning during the two transition frames is
  // left out and one second at 4 per second costs 4 within 0.01.
  const float before = hs.health;
  run(1.0);
  EXPECT_NEAR(before - hs.health, 4, 0.01);
  EXPECT_LT(hs.health, full);
  engine::Entity* burn = hs.burnEffectShown();
  ASSERT_NE(burn, nullptr);
  EXPECT_EQ(burn->parent(), &hs.entity());
  EXPECT_EQ(burn->sourceTemplate(), content::arenaTemplates().burn);
  EXPECT_NEAR(burn->transform().eulerAngles().x, 270, 0.01) << "rotation (-90, 0, 0)";

  // Back inside: the loss stops and the effect goes.
  safe->transform().setPosition({0, 0, 0});
  world.step(kFrame);
  world.step(kFrame);
  // A new sample is needed because the frames around the return may still have burnt the robot.
  const float after = hs.health;
  run(1.0);
  EXPECT_FLOAT_EQ(hs.health, after);
  EXPECT_EQ(hs.burnEffectShown(), nullptr);
  // Guards the division below. robotRC->health is the maximum and hs.health the current value, and
  // the bar shows their ratio.
  ASSERT_NE(hs.robotRC->health, 0);
  EXPECT_FLOAT_EQ(hs.healtbar->fillAmount, hs.health / hs.robotRC->health);
}

// Two different reasons for not burning. The first robot is about 141 units out, beyond the radius
// of 10, so its health script never starts. The second starts inside, about 4.2 units from the
// centre, and loses the zone later, but is spared because nobody drives it. At 50 per second, two
// seconds would cost a burning robot 100 points.
TEST_F(HealthFixture, ARobotThatNeverTouchedTheZoneAndAnIdleOneAreNeverBurnt) {
  addZone(50, {0, 0, 0}, 10);
  healthScript& outside = dropRobot(robotState::ai, {100, 0, 100});
  healthScript& idle = dropRobot(robotState::non, {3, 0, 3});
  run(0.1);
  ASSERT_TRUE(idle.hasStarted());
  safe->transform().setLocalScale(glm::vec3(0.0f));  // the zone collapses around the idle robot
  run(2.0);
  EXPECT_FALSE(outside.hasStarted());
  EXPECT_FLOAT_EQ(outside.health, outside.robotRC->health);
  EXPECT_FALSE(idle.isinSafe);
  EXPECT_FLOAT_EQ(idle.health, idle.robotRC->health);
  EXPECT_EQ(idle.burnEffectShown(), nullptr);
}

// Pins the threshold from both sides: 0.01 survives the frame, 0 does not. The values are written
// after the first frame, since start-up sets the health.
TEST_F(HealthFixture, ExactlyZeroDestroysAndAHundredthDoesNot) {
  healthScript& alive = dropRobot(robotState::ai, {20, 0, 20});
  healthScript& dead = dropRobot(robotState::ai, {40, 0, 40});
  world.step(kFrame);
  alive.health = 0.01f;
  dead.health = 0;
  // Copied now, because the controller that holds the name is destroyed with the robot and the end
  // table is searched by name afterwards.
  const std::string name = dead.robotRC->robotName;
  // A Ref turns false once its entity is gone, so it can be tested after the frame where a plain
  // reference could not.
  engine::Ref<engine::Entity> deadRobot = &dead.entity();
  world.step(kFrame);
  EXPECT_TRUE(alive.isActiveAndEnabled());
  EXPECT_FALSE(deadRobot) << "gone at the end of the frame";
  EXPECT_EQ(configs->endTable.size(), 1u);
  EXPECT_NE(configs->endTable.find(name), nullptr);
}

TEST_F(HealthFixture, DestructionThrowsThePartsOffExplodesDropsAndRecordsOnce) {
  healthScript& hs = dropRobot(robotState::ai, {50, 0, 60});
  world.step(kFrame);
  // Lifted to y = 3 so the explosion height is distinct (3 + 2 = 5) and the loose parts have room
  // to fall.
  hs.entity().transform().setPosition({50, 3, 60});
  // A copy of the list, since hs and its own list go away with the robot while the parts live on.
  const std::vector<engine::Ref<engine::Entity>> parts = hs.botparts;
  ASSERT_FALSE(parts.empty());
  std::vector<glm::vec3> partPositions;
  for (const auto& part : parts) partPositions.push_back(part->transform().position());
  const std::string name = hs.robotRC->robotName;
  hs.health = -5;
  world.step(kFrame);

  for (size_t i = 0; i < parts.size(); ++i) {
    ASSERT_TRUE(parts[i]) << "parts stay in the scene";
    EXPECT_EQ(parts[i]->parent(), nullptr);
    EXPECT_EQ(parts[i]->layer(), layers::minimap);
    EXPECT_NE(parts[i]->get<engine::RigidBody>(), nullptr);
    EXPECT_NE(parts[i]->get<engine::BoxCollider>(), nullptr);
    EXPECT_NEAR(glm::distance(parts[i]->transform().position(), partPositions[i]), 0, 1e-3)
        << "detached where they were";
  }
  // The pool holds several explosion templates and the test does not know which one is picked, so
  // it searches for all of them and expects one hit in total.
  std::vector<engine::Entity*> explosions;
  for (const engine::Template* tmpl : content::arenaTemplates().explosions) {
    for (const auto& e : world.entities()) {
      // The effect's root only: its look is a few children built from the same template.
      if (e->sourceTemplate() == tmpl && e->activeSelf() && !e->parent()) explosions.push_back(e.get());
    }
  }
  ASSERT_EQ(explosions.size(), 1u);
  EXPECT_NEAR(explosions[0]->transform().position().y, 5, 1e-4) << "2 units above the robot";
  // Remembered for the last check, which asks the pool about this template once the effect has
  // been returned.
  const engine::Template* explosion = explosions[0]->sourceTemplate();
  std::vector<engine::Entity*> drops = world.findAllWithTag("item");
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0]->sourceTemplate(), content::arenaTemplates().drop);
  EXPECT_NEAR(glm::distance(drops[0]->transform().position(), glm::vec3(50, 3, 60)), 0, 1e-3);
  EXPECT_EQ(configs->endTable.size(), 1u);
  EXPECT_NE(configs->endTable.find(name), nullptr);
  EXPECT_TRUE(world.findAllWithTag("robot").empty());

  run(1.0);  // the parts fall as bodies of their own
  EXPECT_LT(parts[0]->transform().position().y, partPositions[0].y);
  EXPECT_EQ(configs->endTable.size(), 1u) << "recorded once";
  // Three seconds have now passed since the destruction, long enough for the explosion to finish
  // and be parked.
  run(2.0);
  EXPECT_EQ(ObjectPool::current(world).parkedCount(*explosion), 1u)
      << "the explosion went back to the pool";
}

// Thirty parts straddle the limit: indices 0 to 25 are detached and survive, while 26 to 29 are
// still children of the robot and are destroyed with it.
TEST_F(BattleFixture, OnlyTheFirstTwentySixPartsFlyOff) {
  robotController& rc = spawnRobot({.state = robotState::ai});
  healthScript& hs = *rc.get<healthScript>();
  for (int i = 0; i < 30; ++i) hs.botparts.emplace_back(rc.entity().createChild("part"));
  world.step(kFrame);
  // Copied before the fatal frame, because the script that owns the list does not outlive it.
  const auto parts = hs.botparts;
  hs.health = 0;
  world.step(kFrame);
  for (int i = 0; i < 30; ++i) {
    if (i < 26) {
      ASSERT_TRUE(parts[size_t(i)]) << i;
      EXPECT_EQ(parts[size_t(i)]->layer(), layers::minimap) << i;
    } else {
      EXPECT_FALSE(parts[size_t(i)]) << i << " vanishes with the robot";
    }
  }
}

}  // namespace
}  // namespace kestrune::testing
