/*
 * Checks what a robotController does when it is created and when its state changes, and the parts
 * that read from it. Spawning a template applies the template's state and sets the weapon ranges;
 * each later setRobotState call then rebinds movement, colours, body, camera and HUD. Driven
 * states take bindings over, while going idle switches movement off and leaves the rest as it was,
 * so the order of two switches matters when one robot replaces another. Some tests use the shared
 * battle fixture, and others build a bare world or a lone controller to show which surroundings
 * the code can do without. The last groups cover damage figures, the robot catalogue, camera
 * follow and the kill counter.
 */
#include <cmath>

#include "BattleFixture.h"
#include "battle/roboholder.h"
#include "engine/anim/AnimationController.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/physics/RigidBody.h"

namespace kestrune::testing {
namespace {

// ---- state switching ------------------------------------------------------------------------

struct SwitchCase {
  const char* name;
  robotState templateState;
  std::vector<robotState> switches;  // applied in order after the robot exists
  bool playerMovementOn;
  bool aiMovementOn;
  // The group painted last. Going idle doesn't repaint, so this can belong to an earlier state.
  std::string paintedGroup;
  // Set by a switch to a driven state and kept when the robot goes idle again.
  bool onGround;
  bool boundAsPlayer;  // camera, HUD and playerBot point at the robot
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SwitchCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

// BattleFixture already is a test class, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class StateSwitch : public BattleFixture, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(StateSwitch, BindsMovementColoursCameraAndHud) {
  const SwitchCase& c = GetParam();
  robotController& rc = spawnRobot({.state = c.templateState});
  for (robotState state : c.switches) rc.setRobotState(state);

  // With no switches the state must come from the template alone, which shows that creation
  // applied it.
  EXPECT_EQ(rc.botstate, c.switches.empty() ? c.templateState : c.switches.back());
  EXPECT_EQ(rc.get<playerMovment>()->enabled(), c.playerMovementOn);
  EXPECT_EQ(rc.get<newaimovment>()->enabled(), c.aiMovementOn);
  EXPECT_EQ(rc.get<groupcolor>()->paintedGroup(), c.paintedGroup);
  EXPECT_EQ(rc.isOnGround, c.onGround);
  // Comparing the result of == with a flag lets one test cover both directions: a robot that must
  // be bound and one that must not.
  EXPECT_EQ(camera->player == &rc.entity(), c.boundAsPlayer);
  EXPECT_EQ(hud->playerRC == &rc, c.boundAsPlayer);
  EXPECT_EQ(hud->playerHS == rc.get<healthScript>(), c.boundAsPlayer);
  EXPECT_EQ(configs->playerBot == &rc.entity(), c.boundAsPlayer);
}

// The first three rows make no switch and so test creation; the others start idle and test
// setRobotState. Rows that end in idle after a driven state expect movement off but the colours,
// the ground flag and any view binding unchanged.
INSTANTIATE_TEST_SUITE_P(
    Robot, StateSwitch,
    ::testing::Values(
        SwitchCase{"IdleTemplateStaysIdle", robotState::non, {}, false, false, "", false, false},
        SwitchCase{"AiTemplateAppliedOnCreation", robotState::ai, {}, false, true, "enemy", true, false},
        SwitchCase{"PlayerTemplateAppliedOnCreation", robotState::player, {}, true, false, "player", true, true},
        SwitchCase{"IdleToPlayer", robotState::non, {robotState::player}, true, false, "player", true, true},
        SwitchCase{"IdleToAi", robotState::non, {robotState::ai}, false, true, "enemy", true, false},
        // An idle body keeps its colours and stays on the camera and HUD until another robot is the player's.
        SwitchCase{"PlayerToIdleKeepsViewAndColours", robotState::non, {robotState::player, robotState::non}, false,
                   false, "player", true, true},
        SwitchCase{"AiToIdleKeepsColours", robotState::non, {robotState::ai, robotState::non}, false, false, "enemy",
                   true, false},
        SwitchCase{"AiToPlayer", robotState::non, {robotState::ai, robotState::player}, true, false, "player", true,
                   true}));

TEST_F(BattleFixture, AnotherPlayerRobotTakesTheCameraAndHudFromAnIdleOne) {
  robotController& first = spawnRobot();
  robotController& second = spawnRobot({}, {50.0f, 0.0f, 50.0f});
  first.setRobotState(robotState::player);
  // As in a capture: the new body becomes the player's before the old one goes idle.
  second.setRobotState(robotState::player);
  // Going idle must not clear the camera or HUD. If it did, this call would wipe the bindings that
  // the second robot has just taken.
  first.setRobotState(robotState::non);

  EXPECT_EQ(camera->player, &second.entity());
  EXPECT_EQ(hud->playerRC, &second);
  EXPECT_EQ(configs->playerBot, &second.entity());
  EXPECT_FALSE(first.get<playerMovment>()->enabled());
  EXPECT_TRUE(second.get<playerMovment>()->enabled());
}

// An early return for an unchanged state would leave every binding disturbed below as it is, so
// the second call has to do the full work again.
TEST_F(BattleFixture, SwitchingToTheSameStateRepeatsEveryStep) {
  robotController& rc = spawnRobot();
  robotController& other = spawnRobot();
  rc.setRobotState(robotState::player);
  // Something else changed the bindings in between.
  camera->player = &other.entity();
  hud->playerRC = &other;
  rc.get<newaimovment>()->setEnabled(true);
  rc.get<groupcolor>()->setcolors("enemy");

  rc.setRobotState(robotState::player);
  EXPECT_EQ(camera->player, &rc.entity());
  EXPECT_EQ(hud->playerRC, &rc);
  EXPECT_FALSE(rc.get<newaimovment>()->enabled());
  EXPECT_EQ(rc.get<groupcolor>()->paintedGroup(), "player");
}

// The template has the controller and the two movement components but no colours, body or
// animator, and the world holds no camera, HUD or rules. Both states have to get by without them.
TEST(RobotWithoutScene, AiAndIdleWorkWithoutCameraHudOrMatchRules) {
  engine::World world;
  engine::Template tmpl("bot", [](engine::Entity& root) {
    root.add<robotController>();
    root.add<playerMovment>();
    root.add<newaimovment>();
  });
  robotController& rc = *world.spawn(tmpl).get<robotController>();
  rc.setRobotState(robotState::ai);
  EXPECT_TRUE(rc.get<newaimovment>()->enabled());
  rc.setRobotState(robotState::non);
  EXPECT_FALSE(rc.get<newaimovment>()->enabled());
  world.steps(3, kFrame);  // nothing to bind per frame either
  EXPECT_EQ(rc.botstate, robotState::non);
}

TEST(RobotAnimation, EverySwitchStopsTheWalkAnimationEvenToTheSameState) {
  engine::World world;
  engine::Template tmpl("bot", [](engine::Entity& root) {
    root.add<robotController>();
    auto& animator = root.add<engine::AnimationController>();
    animator.addFloat("speed", 0.0f);
  });
  robotController& rc = *world.spawn(tmpl).get<robotController>();
  auto* animator = rc.get<engine::AnimationController>();
  // Each state comes twice in a row, so the second of each pair is a switch to the state already
  // set.
  for (robotState state : {robotState::ai, robotState::ai, robotState::non, robotState::non}) {
    // The speed is raised again before each switch; otherwise the zero left by the previous one
    // would hide a missing reset.
    animator->setFloat("speed", 0.8f);
    rc.setRobotState(state);
    EXPECT_EQ(animator->getFloat("speed"), 0.0f);
  }
}

TEST(RobotBody, DrivenStatesMakeTheBodyDynamicAndUprightIdleKeepsIt) {
  engine::World world;
  engine::Template tmpl("bot", [](engine::Entity& root) {
    root.add<robotController>();
    engine::RigidBody& body = root.add<engine::RigidBody>();
    body.setKinematic(true);
  });
  robotController& rc = *world.spawn(tmpl).get<robotController>();
  auto* body = rc.get<engine::RigidBody>();
  EXPECT_TRUE(body->isKinematic()) << "the template's idle state leaves the body as built";
  for (robotState driven : {robotState::ai, robotState::player}) {
    // Both settings are put wrong before each driven state, so the second pass can't succeed on
    // what the first one left behind.
    body->setKinematic(true);
    body->setFreezeRotation(glm::bvec3(false));
    rc.setRobotState(driven);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_EQ(body->freezePosition(), glm::bvec3(false)) << "gravity brings a dropped robot down";
    EXPECT_EQ(body->freezeRotation(), glm::bvec3(true, true, true));
  }
  // A mixed mask differs from the all-true one that driven states set, so a change made by the
  // idle switch would show.
  body->setFreezeRotation(glm::bvec3(false, true, false));
  rc.setRobotState(robotState::non);
  EXPECT_FALSE(body->isKinematic()) << "an idle body keeps its settings";
  EXPECT_EQ(body->freezeRotation(), glm::bvec3(false, true, false));
}

// ---- ranges ---------------------------------------------------------------------------------

struct RangeCase {
  const char* name;
  std::vector<weaponRange> classes;
  std::vector<float> expectedRanges;
  // Expected value of HaveLongRange: true as soon as one weapon is of the long class.
  bool longRange;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class WeaponRanges : public BattleFixture, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(WeaponRanges, AreSetWhenTheRobotIsCreated) {
  const RangeCase& c = GetParam();
  RobotSpec desc;
  // The robot then carries just the records of this case, and the indexes match expectedRanges.
  desc.weapons.clear();
  for (weaponRange cls : c.classes) {
    Weapons record = makeWeapon(1, 1, 1, 1, cls);
    record.range = 7;  // whatever the template held: only an unknown class keeps it
    desc.weapons.push_back(record);
  }
  robotController& rc = spawnRobot(desc);
  // This has to stop the test on a mismatch, because the loop below indexes rc.weapons by the
  // expected count.
  ASSERT_EQ(rc.weapons.size(), c.expectedRanges.size());
  for (size_t i = 0; i < c.expectedRanges.size(); ++i) EXPECT_EQ(rc.weapons[i].range, c.expectedRanges[i]) << i;
  EXPECT_EQ(rc.HaveLongRange, c.longRange);
  EXPECT_EQ(rc.longrange, 30);
  EXPECT_EQ(rc.medrange, 14);
}

// Medium weapons get 14 and long ones 30. The value 5 is neither class, so that record keeps the 7
// written by the test.
INSTANTIATE_TEST_SUITE_P(
    Robot, WeaponRanges,
    ::testing::Values(
        RangeCase{"AllMedium", {weaponRange::medRange, weaponRange::medRange}, {14, 14}, false},
        RangeCase{"OneLongAmongMedium",
                  {weaponRange::medRange, weaponRange::longRange, weaponRange::medRange},
                  {14, 30, 14},
                  true},
        RangeCase{"UnknownClassKeepsItsRange", {weaponRange::medRange, weaponRange(5)}, {14, 7}, false}));

TEST(RobotPrototype, RangesStayUnsetWithoutCreation) {
  // Stats read from a prototype come straight from the template: creation never ran on it.
  engine::Template tmpl("bot", [](engine::Entity& root) {
    root.add<robotController>().weapons = {makeWeapon(1, 1, 1, 1, weaponRange::longRange)};
  });
  const robotController* stats = tmpl.stats<robotController>();
  ASSERT_NE(stats, nullptr);
  // The record is of the long class, yet its range is still 0 and not 30. Code that reads
  // prototype stats can't rely on range or HaveLongRange.
  EXPECT_EQ(stats->weapons[0].range, 0);
  EXPECT_FALSE(stats->HaveLongRange);
}

// ---- damage figures -------------------------------------------------------------------------

struct DpsCase {
  const char* name;
  std::vector<Weapons> weapons;
  float dps;
  float damage;
};

void PrintTo(const DpsCase& c, std::ostream* os) { *os << c.name; }

class DamageFigures : public ::testing::TestWithParam<DpsCase> {};

TEST_P(DamageFigures, SumOverAllWeapons) {
  robotController rc;  // plain stats, no world needed
  rc.weapons = GetParam().weapons;
  EXPECT_FLOAT_EQ(rc.getDPS(), GetParam().dps);
  EXPECT_FLOAT_EQ(rc.getDamage(), GetParam().damage);
}

// Each weapon adds damage x bullets / (reload + bullets x interval). The second one gives 20 x 2 /
// (1 + 2 x 0.5) = 20, so the pair makes 32.5. getDamage adds the damage of one bullet per weapon,
// 10 + 20 = 30, whatever the bullet count.
INSTANTIATE_TEST_SUITE_P(
    Robot, DamageFigures,
    ::testing::Values(DpsCase{"NoWeapons", {}, 0, 0},
                      // 5 bullets of 10 over 2 s reload + 5 x 0.4 s = 50 / 4.
                      DpsCase{"OneWeapon", {makeWeapon(10, 5, 2, 0.4f)}, 12.5f, 10},
                      DpsCase{"TwoWeapons", {makeWeapon(10, 5, 2, 0.4f), makeWeapon(20, 2, 1, 0.5f)}, 12.5f + 20, 30}));

// The first record gives NaN, and NaN plus the second record's infinity is still NaN. The check is
// therefore for a value that isn't finite, not for infinity itself.
TEST(DamageFigures, ZeroCycleWeaponGivesInfiniteDps) {
  robotController rc;
  rc.weapons = {makeWeapon(10, 0, 0, 0.4f), makeWeapon(10, 5, 0, 0)};
  // 0 / 0 for the first record, 50 / 0 for the second: templates must avoid both.
  EXPECT_FALSE(std::isfinite(rc.getDPS()));
}

TEST_F(BattleFixture, DpsFollowsRewrittenIntervals) {
  robotController& rc = spawnRobot({.weapons = {makeWeapon(10, 5, 2, 0.4f)}});
  rc.weapons[0].shootspeed = 0.2f;  // as a level-up rewrites it
  // The cycle shrinks from 4 s to 2 + 5 x 0.2 = 3 s. The figure is worked out from the records on
  // each call, so a rewritten interval counts at once.
  EXPECT_FLOAT_EQ(rc.getDPS(), 50.0f / 3.0f);
}

// ---- catalogue ------------------------------------------------------------------------------

TEST_F(BattleFixture, CatalogueListsTemplatesOfOneRarityInOrderWithoutSpawning) {
  const engine::Template& commonA = makeTemplate({.rarity = robotType::common, .templateName = "a"});
  const engine::Template& rare = makeTemplate({.rarity = robotType::rare, .templateName = "b"});
  const engine::Template& commonC = makeTemplate({.rarity = robotType::common, .templateName = "c"});
  roboholder& holder = world.createEntity("holder").add<roboholder>();
  // The null entry stands between valid ones: it must be skipped without ending the search or
  // disturbing the order.
  holder.allrobots = {&commonA, &rare, nullptr, &commonC};
  // Counted after the holder exists, so any difference at the end would come from the queries.
  const size_t entitiesBefore = world.entities().size();

  EXPECT_EQ(roboholder::instance, &holder);
  EXPECT_EQ(holder.getBotsWithType(robotType::common), (std::vector<const engine::Template*>{&commonA, &commonC}));
  EXPECT_EQ(holder.getBotsWithType(robotType::rare), (std::vector<const engine::Template*>{&rare}));
  EXPECT_TRUE(holder.getBotsWithType(robotType::legendary).empty());
  EXPECT_EQ(world.entities().size(), entitiesBefore);
}

// ---- camera follow and HUD ------------------------------------------------------------------

TEST_F(BattleFixture, CameraFollowsThePlayerRobotAtItsOffsetAndStaysWhenItIsGone) {
  engine::Entity& cameraObject = camera->entity();
  cameraObject.transform().setPosition({1.0f, 2.0f, 3.0f});
  world.step(kFrame);
  EXPECT_EQ(cameraObject.transform().position(), glm::vec3(1.0f, 2.0f, 3.0f)) << "no player robot yet";

  robotController& rc = spawnRobot({}, {40.0f, 0.0f, 60.0f});
  rc.setRobotState(robotState::player);
  world.step(kFrame);
  // The offset is (-10, 20, -10) from the robot: 40 - 10, 0 + 20, 60 - 10. One step reaches it
  // exactly, with no easing.
  EXPECT_EQ(cameraObject.transform().position(), glm::vec3(30.0f, 20.0f, 50.0f));

  rc.transform().setPosition({41.0f, 0.0f, 60.0f});
  world.step(kFrame);
  EXPECT_EQ(cameraObject.transform().position(), glm::vec3(31.0f, 20.0f, 50.0f));

  // `rc` refers into the destroyed entity and must not be used from here on; the checks below go
  // through the camera alone.
  world.destroy(rc.entity());
  world.steps(2, kFrame);
  EXPECT_FALSE(camera->player);
  EXPECT_EQ(cameraObject.transform().position(), glm::vec3(31.0f, 20.0f, 50.0f));
}

TEST(HudKills, AddkillCountsOnTheKillText) {
  engine::World world;
  engine::Entity& hud = world.createEntity("hud");
  uihelperScript& helper = hud.add<uihelperScript>();
  helper.kills = hud.createChild("kills").add<engine::ui::Text>();
  // The text is the counter itself, so it has to hold a number before the first addkill.
  helper.kills->text = "0";
  helper.addkill();
  helper.addkill();
  EXPECT_EQ(helper.kills->text, "2");
  // A count kept apart from the text would give 3 here; 42 shows that addkill reads the shown
  // number and writes back one more.
  helper.kills->text = "41";
  helper.addkill();
  EXPECT_EQ(helper.kills->text, "42");
}

}  // namespace
}  // namespace kestrune::testing
