// The drop-in and its countdown, the landing effect, the all-player scene set-up, and the map
// loader and prop scatter, on a baked navigation mesh.
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "battle/jumpingScript.h"
#include "battle/landingScript.h"
#include "battle/mapmaker.h"
#include "battle/maploader.h"
#include "battle/sceneconfigScript.h"
#include "battle/ObjectPool.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/math/MathUtil.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Joystick.h"
#include "engine/util/Random.h"
#include "presentation/Tweens.h"

namespace kestrune::testing {
namespace {

// Adds the walkable ground and the start panel to the battle scene, and keeps pointers to the
// objects handed to jumpingScript so that tests can watch them change.
class DropInFixture : public BattleFixture {
 protected:
  // A 60 x 60 ground from (20, 20): every drop point lands on it.
  void bakeGround() {
    engine::nav::NavGeometry ground;
    ground.addGround(20, 20, 80, 80);
    const engine::Result<void> baked = world.ensureSystem<engine::NavigationSystem>().bake(ground);
    // A failed ASSERT leaves only this function, so the calling test still runs on, without a
    // mesh. The macro also requires the function to return void.
    ASSERT_TRUE(baked) << baked.error();
  }

  // The robots appear only with the first world.step, so a test may still change the pick or the
  // countdown length after this returns.
  jumpingScript& makeDropIn(int enemies, std::vector<const engine::Template*> robots) {
    engine::Entity& panel = world.createEntity("panel");
    panel.add<engine::ui::CanvasGroup>();
    jumpingScript& drop = panel.add<jumpingScript>();
    drop.enemySpawnNumber = enemies;
    drop.firstRobots = std::move(robots);
    drop.timerText = panel.createChild("timer").add<engine::ui::Text>();
    startui = &world.createEntity("startui");
    drop.startui = startui;
    gameui = &world.createEntity("gameui").add<engine::ui::CanvasGroup>();
    // Starts hidden so that the countdown tests can see the match start raise it to 1.
    gameui->alpha = 0;
    drop.gameui = gameui;
    joystick = &world.createEntity("joystick").add<engine::ui::Joystick>();
    drop.joystick = joystick;
    hint = &world.createEntity("tutui");
    drop.tutui = hint;
    return drop;
  }

  // Keeps the order of findAllWithTag, which the draw-order test depends on to find the player's
  // robot at index 0. Robots under another tag, such as "itembot", are left out.
  std::vector<robotController*> robots() const {
    std::vector<robotController*> found;
    for (engine::Entity* e : world.findAllWithTag("robot")) found.push_back(e->get<robotController>());
    return found;
  }

  engine::Entity* startui = nullptr;
  engine::ui::CanvasGroup* gameui = nullptr;
  engine::ui::Joystick* joystick = nullptr;
  engine::Entity* hint = nullptr;
};

// Checks the exact sequence of random draws. The player's robot uses two, x then z, as its
// template comes from onSelectRobot; each computer robot uses three: x, z and template. With three
// computer robots that makes 2 + 3 * 3 = 11 draws, and an extra or reordered draw would shift
// every later expectation.
TEST_F(DropInFixture, PlayerAndComputerRobotsDropOnMeshPointsAtHeightSevenInDrawOrder) {
  bakeGround();
  const engine::Template& a = makeTemplate({.templateName = "a"});
  const engine::Template& b = makeTemplate({.templateName = "b"});
  jumpingScript& drop = makeDropIn(3, {&a, &b});
  drop.onSelectRobot(1);

  // The same draws, replayed on a second source with the same seed.
  engine::Random replay(1);
  // The robots drop in this step, using the world's own random source; the replay below matches
  // only while both sources start from the same seed.
  world.step(kFrame);
  const int px = replay.range(0, 200);
  const int pz = replay.range(0, 200);
  const glm::vec3 expectedDrop = drop.pickNearest(float(px), float(pz));
  EXPECT_EQ(drop.dropPosition(), expectedDrop);

  const auto all = robots();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0]->entity().sourceTemplate(), &b) << "the player's pick";
  EXPECT_EQ(all[0]->botstate, robotState::player);
  for (size_t i = 1; i < all.size(); ++i) {
    // x must be drawn before z, and both before the template, to stay in step with the drop.
    const int x = replay.range(0, 200);
    const int z = replay.range(0, 200);
    const engine::Template* tmpl = replay.range(0, 2) == 0 ? &a : &b;
    EXPECT_EQ(all[i]->botstate, robotState::ai);
    EXPECT_EQ(all[i]->entity().sourceTemplate(), tmpl) << i;
    const glm::vec3 p = all[i]->transform().position();
    const glm::vec3 q = drop.pickNearest(float(x), float(z));
    EXPECT_NEAR(p.x, q.x, 1e-3) << i;
    EXPECT_NEAR(p.z, q.z, 1e-3) << i;
  }
  for (robotController* rc : all) {
    const glm::vec3 p = rc->transform().position();
    EXPECT_FLOAT_EQ(p.y, 7);
    // Draws range up to 200 while the ground ends at 80, so many fall off the mesh and are pulled
    // to its edge. The bounds allow one unit around the ground.
    EXPECT_TRUE(p.x >= 19 && p.x <= 81 && p.z >= 19 && p.z <= 81) << p.x << ", " << p.z;
    EXPECT_EQ(glm::degrees(glm::angle(rc->transform().rotation())), 0.0f) << "no rotation";
  }
}

TEST_F(DropInFixture, WithoutAMeshPointRobotsDropAtTheArenaCentre) {
  const engine::Template& a = makeTemplate({});
  jumpingScript& drop = makeDropIn(2, {&a});
  // Asked before ensureSystem on purpose: this covers the missing system, while the step below
  // covers a system that has no mesh. Both must fall back to the same point.
  EXPECT_EQ(drop.pickNearest(3, 4), glm::vec3(100, 7, 100)) << "no navigation at all";
  world.ensureSystem<engine::NavigationSystem>();  // a system with nothing baked
  world.step(kFrame);
  for (robotController* rc : robots()) EXPECT_EQ(rc->transform().position(), glm::vec3(100, 7, 100));
}

TEST_F(DropInFixture, PickNearestTakesTheMeshPointsGroundCoordinatesAtSpawnHeight) {
  bakeGround();
  const engine::Template& a = makeTemplate({});
  jumpingScript& drop = makeDropIn(0, {&a});
  // No step is needed here: pickNearest answers directly from the baked mesh. The half-unit
  // tolerance leaves room for the mesh's own precision, while the height is exact because it is
  // replaced by the spawn height.
  const glm::vec3 inside = drop.pickNearest(50, 60);
  EXPECT_NEAR(inside.x, 50, 0.5);
  EXPECT_NEAR(inside.z, 60, 0.5);
  EXPECT_EQ(inside.y, 7);
  // The edge at x = 80 runs along z, so only x is pulled in and z stays near 50.
  const glm::vec3 beyond = drop.pickNearest(150, 50);  // off the mesh: its edge
  EXPECT_NEAR(beyond.x, 79, 1.0) << "the mesh edge keeps the agent radius from the ground edge";
  EXPECT_NEAR(beyond.z, 50, 0.5);
}

// onSelectRobot is not called, so this also shows that the default pick names a template in the
// pool.
TEST_F(DropInFixture, NoComputerRobotsMeansOnlyThePlayer) {
  bakeGround();
  const engine::Template& a = makeTemplate({});
  makeDropIn(0, {&a});
  world.step(kFrame);
  ASSERT_EQ(robots().size(), 1u);
  EXPECT_EQ(robots()[0]->botstate, robotState::player);
}

TEST_F(DropInFixture, APickOutsideThePoolCreatesNoPlayerRobot) {
  const engine::Template& a = makeTemplate({});
  jumpingScript& drop = makeDropIn(2, {&a});
  // The pool holds one template, so index 5 is out of range. The player's robot is skipped, but
  // the two computer robots still drop.
  drop.onSelectRobot(5);
  world.step(kFrame);
  ASSERT_EQ(robots().size(), 2u);
  for (robotController* rc : robots()) EXPECT_EQ(rc->botstate, robotState::ai);
}

// One countdown run: the starting time, how long it runs, and the text and match state expected
// afterwards.
struct CountdownCase {
  float timeToStart;
  float seconds;      // of frames after the start button
  const char* text;
  // Drives four checks at once: the countdown and the match flag agree with it, the start screen
  // is hidden, and the game screen is opaque.
  bool done;
};

class Countdown : public DropInFixture, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(Countdown, ShowsWholeSecondsTowardZeroAndStartsTheMatchAtZero) {
  const CountdownCase& c = GetParam();
  const engine::Template& a = makeTemplate({});
  jumpingScript& drop = makeDropIn(0, {&a});
  drop.timeToStart = c.timeToStart;
  // This frame runs before the start flag is set, so it takes nothing off the countdown.
  world.step(kFrame);
  drop.setGameStarted(true);
  // Rounds instead of truncating, because a float quotient such as 3.98 / 0.02 may land just under
  // 199 and would lose a frame.
  const int frames = int(std::lround(c.seconds / kFrame));
  world.steps(frames, kFrame);
  EXPECT_EQ(drop.timerText->text, c.text);
  EXPECT_EQ(drop.countdownDone(), c.done);
  EXPECT_EQ(configs->isGameStarted, c.done);
  EXPECT_EQ(startui->activeSelf(), !c.done);
  EXPECT_EQ(gameui->alpha, c.done ? 1.0f : 0.0f);
}

// The text shows the remaining time cut to whole seconds: 5 - 0.02 = 4.98 shows 4. It therefore
// reads 0 during the whole last second, and only the done column separates 4.5 s from 5.02 s. The
// long run takes one frame more than 5 s, so float rounding over 250 subtractions cannot leave a
// remainder. Two rows end within a single frame, which shows that the game screen becomes opaque
// at once and does not fade in.
INSTANTIATE_TEST_SUITE_P(
    DropIn, Countdown,
    ::testing::Values(CountdownCase{5, 0.02f, "Battle starting in : 4", false},
                      CountdownCase{5, 3.98f, "Battle starting in : 1", false},  // 1.02 left
                      CountdownCase{5, 4.5f, "Battle starting in : 0", false},   // 0.5 left
                      CountdownCase{5, 5.02f, "Battle starting in : 0", true},
                      CountdownCase{0, 0.02f, "Battle starting in : 0", true},   // -0.02 shows 0
                      CountdownCase{0.01f, 0.02f, "Battle starting in : 0", true}));

TEST_F(DropInFixture, CountdownRunsOnlyWhileTheFlagIsSetAndFollowsTheLastPress) {
  const engine::Template& a = makeTemplate({});
  jumpingScript& drop = makeDropIn(0, {&a});
  world.steps(50, kFrame);
  EXPECT_EQ(drop.timeToStart, 5.0f) << "before the start button";
  drop.setGameStarted(true);
  // A second press must not double the speed: the next 50 frames take off one second, from 5 to 4.
  drop.setGameStarted(true);
  world.steps(50, kFrame);
  EXPECT_NEAR(drop.timeToStart, 4, 1e-4);
  // Clearing the flag pauses the countdown and keeps the remaining time; it does not go back to 5.
  drop.setGameStarted(false);
  EXPECT_FALSE(configs->isStartingGame);
  world.steps(50, kFrame);
  EXPECT_NEAR(drop.timeToStart, 4, 1e-4);
}

TEST_F(DropInFixture, EndOfTheCountdownFadesThePanelOut) {
  const engine::Template& a = makeTemplate({});
  jumpingScript& drop = makeDropIn(0, {&a});
  // 0.1 s is five frames, so the countdown ends on the last of the five steps below.
  drop.timeToStart = 0.1f;
  world.step(kFrame);
  drop.setGameStarted(true);
  world.steps(5, kFrame);
  ASSERT_TRUE(drop.countdownDone());
  EXPECT_EQ(Tweens::of(world).runningOn(drop.entity()), 2u) << "a scale and an opacity tween";
  // 20 frames are 0.4 s, enough for both tweens to finish at scale 1.3 and opacity 0.
  world.steps(20, kFrame);  // past 0.3 s
  EXPECT_NEAR(drop.transform().localScale().x, 1.3f, 1e-4);
  EXPECT_NEAR(drop.get<engine::ui::CanvasGroup>()->alpha, 0, 1e-4);
  // Another second shows that the end of the countdown acts once: if it repeated, new tweens would
  // be running on the panel.
  world.steps(50, kFrame);
  EXPECT_TRUE(configs->isGameStarted) << "nothing runs again";
  EXPECT_EQ(Tweens::of(world).runningOn(drop.entity()), 0u);
}

TEST_F(DropInFixture, HintHidesTwoSecondsAfterTheFirstMoveSinceTheStartButton) {
  const engine::Template& a = makeTemplate({});
  jumpingScript& drop = makeDropIn(0, {&a});
  world.step(kFrame);
  joystick->press({0.5f, 0.0f});  // before the start button: does not count
  world.steps(10, kFrame);
  EXPECT_FALSE(drop.playerMoved());
  // Released before the start button, since a stick still held would count as a move in the first
  // frame after it.
  joystick->release();
  drop.setGameStarted(true);
  world.steps(10, kFrame);
  // Together with the -0.3 press below, this places the threshold between 0.05 and 0.3 and shows
  // that a negative deflection counts too.
  joystick->press({0.0f, -0.05f});  // too small
  world.steps(5, kFrame);
  EXPECT_FALSE(drop.playerMoved());
  joystick->press({0.0f, -0.3f});
  world.step(kFrame);
  ASSERT_TRUE(drop.playerMoved());
  // 95 frames are 1.9 s and the next 10 bring it to 2.1 s, so the two checks bracket the
  // two-second delay without depending on the exact frame.
  world.steps(95, kFrame);
  EXPECT_TRUE(hint->activeSelf());
  world.steps(10, kFrame);
  EXPECT_FALSE(hint->activeSelf());
}

TEST_F(DropInFixture, HintHidesWhenThePlayersRobotFallsBeforeAnyMove) {
  const engine::Template& a = makeTemplate({});
  jumpingScript& drop = makeDropIn(0, {&a});
  world.step(kFrame);
  drop.setGameStarted(true);
  world.steps(5, kFrame);
  ASSERT_TRUE(hint->activeSelf());
  // Writing the field directly avoids having to destroy a robot. The hint must go in the very next
  // step, without the two-second delay that follows a move.
  configs->standingAtPlayerFall = 7;  // what the player's robot leaves behind when it is destroyed
  world.step(kFrame);
  EXPECT_FALSE(hint->activeSelf()) << "watching the rest of the match shows no driving hint";
}

// ---- landing effect ------------------------------------------------------------------------

class LandingFixture : public DropInFixture {
 protected:
  // A smaller robot than the one from makeTemplate, with only what the landing effect needs. The
  // build function keeps tag as a bare pointer, so pass a string literal or other text that
  // outlives the template.
  const engine::Template& landingRobot(robotState state, const char* tag = "robot") {
    templates.push_back(std::make_unique<engine::Template>("lander", [this, state, tag](engine::Entity& root) {
      root.setTag(tag);
      robotController& rc = root.add<robotController>();
      rc.botstate = state;
      rc.health = 100;
      root.add<healthScript>();
      root.add<landingScript>().effect = &effect;
    }));
    return *templates.back();
  }
  // Recognizes an effect by the address of its source template and counts only active instances,
  // so one that has been switched off adds nothing.
  size_t effects() const {
    size_t n = 0;
    for (const auto& e : world.entities()) n += e->sourceTemplate() == &effect && e->activeSelf();
    return n;
  }
  // Builds nothing, since tests only need to know that an instance exists and where it stands.
  engine::Template effect{"landing", [](engine::Entity&) {}};
};

TEST_F(LandingFixture, ShowsOnceInTheFirstFrameAfterTheSwitchAtTheRobot) {
  ObjectPool& pool = world.createEntity("pool").add<ObjectPool>();
  pool.templates.push_back(&effect);
  engine::Entity& robot = world.spawn(landingRobot(robotState::non), {3, 7, 4});
  world.step(kFrame);
  EXPECT_EQ(effects(), 0u) << "not on the ground while idle";
  // The effect waits for the robot to leave the idle state, not for its creation: the step before
  // this one showed nothing.
  robot.get<robotController>()->setRobotState(robotState::ai);
  world.step(kFrame);
  ASSERT_EQ(effects(), 1u);
  for (const auto& e : world.entities()) {
    if (e->sourceTemplate() == &effect) {
      EXPECT_EQ(e->transform().position(), glm::vec3(3, 7, 4));
    }
  }
  EXPECT_TRUE(robot.get<landingScript>()->shown());
  // The script switches itself off after showing the effect, which is why the ten frames below add
  // no second one.
  EXPECT_FALSE(robot.get<landingScript>()->enabled());
  world.steps(10, kFrame);
  EXPECT_EQ(effects(), 1u);
}

TEST_F(LandingFixture, AnIdleRobotOnACapturePointNeverShowsItEvenAfterACapture) {
  engine::Entity& robot = world.spawn(landingRobot(robotState::non, "itembot"));
  // The tag is read in this first step and turns the script off. Changing the tag and the state
  // afterwards, as below, does not turn it on again.
  world.step(kFrame);
  EXPECT_FALSE(robot.get<landingScript>()->enabled());
  robot.setTag("robot");
  robot.get<robotController>()->setRobotState(robotState::ai);
  world.steps(5, kFrame);
  EXPECT_EQ(effects(), 0u);
}

TEST_F(LandingFixture, SceneSetUpHandsEveryRobotToThePlayerInListOrder) {
  world.spawn(landingRobot(robotState::non));
  world.spawn(landingRobot(robotState::ai));
  // Carries another tag, so the scene set-up must pass over it and leave it idle.
  world.spawn(landingRobot(robotState::non, "itembot"));
  world.createEntity("setup").add<sceneconfigScript>();
  world.step(kFrame);
  const auto all = robots();
  ASSERT_EQ(all.size(), 2u);
  // Both robots end up under the player, including the one that started as a computer robot.
  for (robotController* rc : all) EXPECT_EQ(rc->botstate, robotState::player);
  EXPECT_EQ(configs->playerBot.get(), &all.back()->entity()) << "the last one switched holds the player's view";
  EXPECT_EQ(world.findWithTag("itembot")->get<robotController>()->botstate, robotState::non);
}

// ---- map loader and props ------------------------------------------------------------------

TEST(MapLoader, CreatesOneLayoutAtItsPointAndGivesTheGroundAMaterial) {
  engine::World world;
  engine::Template first{"first", [](engine::Entity& root) { root.setName("first"); }};
  engine::Template second{"second", [](engine::Entity& root) { root.setName("second"); }};
  engine::MeshRenderer& ground =
      world.createEntity("ground").add<engine::MeshRenderer>(engine::PrimitiveMesh::plane, nullptr);
  const std::vector<engine::MaterialPtr> materials = {engine::Material::create({1, 0, 0, 1}),
                                                      engine::Material::create({0, 1, 0, 1}),
                                                      engine::Material::create({0, 0, 1, 1})};
  // Fields are filled before creation, as a scene build does.
  engine::Template sceneLoader{"loader", [&](engine::Entity& root) {
                                 maploader& l = root.add<maploader>();
                                 l.maps = {&first, &second};
                                 l.groundMats = materials;
                                 l.Ground = ground;
                               }};
  std::set<std::string> layouts;
  std::set<const engine::Material*> given;
  // With even draws, the chance that 40 spawns miss one of the three materials is about 3 *
  // (2/3)^40, below one in a million. Missing a layout is rarer still.
  for (int i = 0; i < 40; ++i) {
    // The layout and the material are set while the loader is being spawned, so no step is needed
    // before the checks.
    maploader& l = *world.spawn(sceneLoader).get<maploader>();
    ASSERT_NE(l.layout(), nullptr);
    EXPECT_EQ(l.layout()->transform().position(), glm::vec3(0, 0, -209.2f));
    EXPECT_EQ(l.layout()->transform().rotation(), glm::quat(1, 0, 0, 0));
    layouts.insert(l.layout()->name());
    // All the loaders share one ground, and each spawn may replace its material, so it has to be
    // recorded before the next one.
    given.insert(ground.sharedMaterial.get());
  }
  EXPECT_EQ(layouts, (std::set<std::string>{"first", "second"}));
  EXPECT_EQ(given.size(), 3u) << "every material is drawn";
  // Added without a template, so its lists are still empty when it is created.
  maploader& empty = world.createEntity("empty loader").add<maploader>();
  EXPECT_EQ(empty.layout(), nullptr) << "no layouts given: nothing is created";
}

TEST(MapMaker, ScattersATenByTenGridEightUnitsUpWithWholeDegreeTurns) {
  engine::World world;
  engine::Template prop{"prop", [](engine::Entity&) {}};
  engine::Template other{"other", [](engine::Entity&) {}};
  engine::Template scatter{"scatter", [&](engine::Entity& root) { root.add<mapmaker>().mapstuf = {&prop, &other}; }};
  world.spawn(scatter);
  std::vector<engine::Entity*> props;
  // Collects the props in the order of world.entities(), which the grid check below relies on, and
  // filters by template to leave out the scatter object.
  for (const auto& e : world.entities()) {
    if (e->sourceTemplate() == &prop || e->sourceTemplate() == &other) props.push_back(e.get());
  }
  ASSERT_EQ(props.size(), 100u);
  std::set<const engine::Template*> kinds;
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 10; ++j) {
      // i counts along x and j along z, with z changing fastest: index 23 is i = 2, j = 3 and
      // stands at (50, 8, 70).
      const engine::Entity& p = *props[size_t(i * 10 + j)];
      EXPECT_EQ(p.transform().position(), glm::vec3(10 + 20 * i, 8, 10 + 20 * j));
      const glm::vec3 euler = p.transform().eulerAngles();
      EXPECT_NEAR(euler.x, 0, 1e-3);
      EXPECT_NEAR(euler.z, 0, 1e-3);
      // The turn is random, so it is compared with its own nearest whole number; the tolerance
      // absorbs the conversion from the rotation back to degrees.
      EXPECT_NEAR(euler.y, std::round(euler.y), 2e-3) << "whole degrees";
      kinds.insert(p.sourceTemplate());
    }
  }
  EXPECT_EQ(kinds.size(), 2u);
}

}  // namespace
}  // namespace kestrune::testing
