// The legacy bot: its scan, its goal machine on a real navigation mesh, arrival, the item wait,
// skipped decisions and safe positions.
#include "ai/aimovement.h"

#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "LegacyScene.h"
#include "engine/anim/AnimationController.h"
#include "engine/anim/AnimationState.h"
#include "engine/core/Entity.h"

namespace kestrune::testing {
namespace {

const glm::vec3 kBotAt{12, 0, 12};     // the zone's centre
// Supply robot and item lie 3 units from the bot and the enemy 4, each on another side, so the
// destination alone shows which find was chosen.
const glm::vec3 kSupplyAt{15, 0, 12};
const glm::vec3 kEnemyAt{12, 0, 16};
const glm::vec3 kItemAt{9, 0, 12};
// At 26 units from the bot, it is still being walked to after the short run-up in the transition
// test.
const glm::vec3 kFarAway{12, 0, 38};   // a walk target out of the way

// The area is a square, not a circle, and height is ignored. With centre 12 and half 7, both x and
// z may run from 5 to 19; the small margin absorbs rounding at the edge.
bool withinSafeArea(const glm::vec3& p, const glm::vec3& centre, float half) {
  return std::abs(p.x - centre.x) <= half + 1e-4f && std::abs(p.z - centre.z) <= half + 1e-4f;
}

TEST_F(LegacyScene, FirstFrameSetsTheAgentAndWarpsOntoTheMesh) {
  // Spawned 3 units above the ground, a height that no walk could lose in the single frame that
  // follows.
  aimovement& bot = spawnBot({6, 3, 6}, {.moveSpeed = 2, .moveTrunSpeed = 150});
  world.step(kFrame);
  ASSERT_TRUE(bot.aiagent);
  // A moveSpeed of 1 stands for 4.6 units per second, so 2 gives 9.2.
  EXPECT_FLOAT_EQ(bot.aiagent->speed, 2 * 4.6f);
  EXPECT_FLOAT_EQ(bot.aiagent->angularSpeed, 150);
  EXPECT_TRUE(bot.aiagent->isOnNavMesh());
  EXPECT_NEAR(bot.transform().position().y, 0.0f, 0.3f) << "placed on the mesh, not walked down";
  EXPECT_EQ(bot.nextzone.get(), zone);
  EXPECT_TRUE(bot.myRC);
}

// Only the first decision is timed. The wait is checked from both sides, still non just before the
// shortest one and set just after the longest, so the test holds whatever wait is drawn in
// between.
TEST_F(LegacyScene, DecisionsComeEveryOneToOneAndAHalfSeconds) {
  aimovement& bot = spawnBot(kBotAt);
  start();
  world.steps(48, kFrame);  // 0.98 s after the loop started
  EXPECT_EQ(bot.movestate, moveState::non) << "no decision before 1 s";
  world.steps(27, kFrame);  // 1.52 s
  EXPECT_EQ(bot.movestate, moveState::movenormal) << "a decision within 1.5 s";
}

// ---- the scan ------------------------------------------------------------------------------

TEST_F(LegacyScene, ScanSeesZoneAndOtherRobotsButNotItself) {
  aimovement& bot = spawnBot(kBotAt);
  start();
  // Calling scan() directly gives its result at a known moment, without waiting for the decision
  // loop.
  bot.scan();
  EXPECT_TRUE(bot.IsInZone);
  EXPECT_FALSE(bot.isSeeEnemy) << "its own body is tagged robot too";

  spawnEnemy(kEnemyAt);
  spawnEnemy({12, 0, 18});  // a second one changes nothing
  // After a change to the scene one frame passes before the next scan, so that the scan meets the
  // new entities in place.
  world.step(kFrame);
  bot.scan();
  EXPECT_TRUE(bot.isSeeEnemy);
  EXPECT_TRUE(bot.IsInZone);

  hideZone();
  spawnEnemy({12, 0, 30});  // beyond the sight radius
  world.step(kFrame);
  bot.scan();
  EXPECT_FALSE(bot.IsInZone);
}

// The first candidate that passes is taken, not the best one: the common robot fails, the epic one
// passes, and the legendary one after it is no longer considered.
TEST_F(LegacyScene, ScanTakesTheFirstListedSupplyRobotThatPassesTheRarityTest) {
  aimovement& bot = spawnBot(kBotAt, {.rarity = robotType::rare});
  spawnSupplyRobot(robotType::common, {14, 0, 12});        // lower: never
  engine::Entity& epic = spawnSupplyRobot(robotType::epic, {15, 0, 13});
  spawnSupplyRobot(robotType::legendary, {16, 0, 12});     // better still, but listed later
  start();
  // Taken after start(), whose frames may draw numbers of their own. Between here and the check
  // only scan() runs, so an equal hash proves that it drew nothing.
  const uint64_t before = world.random().stateHash();
  bot.scan();
  EXPECT_TRUE(engine::math::approximately(bot.itembotPos, epic.transform().position()));
  EXPECT_EQ(world.random().stateHash(), before) << "only an equal rarity draws";
}

// A higher rarity is taken without luck, an equal one needs a low draw, and a lower one is refused
// even with a low draw. For a legendary bot this leaves other legendary robots as the only
// candidates.
TEST_F(LegacyScene, ScanRarityRules) {
  struct Case {
    const char* name;
    robotType mine;
    robotType theirs;
    bool lowDraw;
    bool chosen;
  };
  const Case cases[] = {
      {"strictly better", robotType::common, robotType::rare, false, true},
      {"equal, lucky draw", robotType::epic, robotType::epic, true, true},
      {"equal, plain draw", robotType::epic, robotType::epic, false, false},
      {"legendary sees no better", robotType::legendary, robotType::epic, true, false},
      {"legendary equal, lucky draw", robotType::legendary, robotType::legendary, true, true},
      {"legendary equal, plain draw", robotType::legendary, robotType::legendary, false, false},
  };
  aimovement& bot = spawnBot(kBotAt);
  engine::Entity& supply = spawnSupplyRobot(robotType::common, kSupplyAt);
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same two robots serve all cases and only their rarities change, so position and listing
    // order stay equal throughout.
    bot.myRC->robottype = c.mine;
    supply.get<robotController>()->robottype = c.theirs;
    // Seeded right before the scan, so that the draw deciding an equal rarity is the first one
    // from this seed.
    world.random().setSeed(seedWithFirstDraw(c.lowDraw));
    bot.scan();
    // A zero position means that nothing was chosen. The third case expects zero straight after
    // the second one chose the robot, so scan() also has to clear what it found before.
    EXPECT_EQ(!engine::math::isZero(bot.itembotPos), c.chosen);
  }
}

TEST_F(LegacyScene, ScanPicksAnItemOnlyOnALuckyDrawAndOnlyOne) {
  aimovement& bot = spawnBot(kBotAt);
  engine::Entity& first = spawnItem(kItemAt);
  // Nearer to the bot than the first item, about 2.83 units against 3, so a choice by distance
  // would fail the last check.
  spawnItem({10, 0, 14});
  start();
  world.random().setSeed(seedWithFirstDraw(false));
  bot.scan();
  EXPECT_TRUE(engine::math::isZero(bot.itemPos));

  // A low draw picks the first; the second gets no draw that could replace it.
  world.random().setSeed(seedWithFirstDraw(true));
  bot.scan();
  EXPECT_TRUE(engine::math::approximately(bot.itemPos, first.transform().position()));
}

// ---- the goal machine ----------------------------------------------------------------------

enum class Goal { unchanged, safe, supply, item };

// One row of the goal table: what the bot sees and what it is doing, then the state and
// destination expected after one decision. The rows establish a ranking: a zone out of sight comes
// first, then a supply robot, an enemy, an item, and last a wander around the zone.
struct TransitionCase {
  const char* name;
  std::optional<moveState> walking;  // a goal the bot is already walking to
  bool zoneInSight = true;
  bool enemy = false;
  std::optional<robotType> supply;   // bot is common
  bool item = false;
  bool lowDraw = false;              // the first draw of the scan is below 0.05
  moveState expected = moveState::non;
  Goal destination = Goal::unchanged;
};

class LegacyTransitions : public LegacyScene, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(LegacyTransitions, ScanResultPicksTheGoal) {
  const TransitionCase& c = GetParam();
  aimovement& bot = spawnBot(kBotAt);
  if (c.enemy) spawnEnemy(kEnemyAt);
  if (c.supply) spawnSupplyRobot(*c.supply, kSupplyAt);
  if (c.item) spawnItem(kItemAt);
  start();
  if (c.walking) {
    bot.movestate = *c.walking;
    // A standing bot counts as arrived and drops its goal, so setting movestate alone would not
    // do; the agent must really be moving when decide() runs.
    bot.aiagent->setDestination(kFarAway);
    // Decisions are skipped while this is false. Otherwise the bot's own loop could replace the
    // prepared goal during the run-up.
    configs->isStartingGame = false;
    world.steps(15, kFrame);
    configs->isStartingGame = true;
    ASSERT_GT(glm::length(bot.aiagent->velocity()), 0.1f) << "the bot must be walking";
  }
  if (!c.zoneInSight) hideZone();
  world.step(kFrame);
  // Read after the last frame, so any difference found later was made by decide().
  const std::optional<glm::vec3> before = bot.aiagent->destination();
  // Seeding also waits until the frames are done, because a draw made during a frame would use up
  // the first number, the one the case depends on.
  world.random().setSeed(seedWithFirstDraw(c.lowDraw));

  bot.decide();

  EXPECT_EQ(bot.movestate, c.expected);
  const std::optional<glm::vec3> after = bot.aiagent->destination();
  switch (c.destination) {
    case Goal::unchanged:
      // A case may start without a destination, in which case unchanged means that there is still
      // none.
      ASSERT_EQ(before.has_value(), after.has_value());
      if (before) {
        EXPECT_TRUE(engine::math::approximately(*before, *after));
      }
      break;
    case Goal::safe:
      ASSERT_TRUE(after);
      // Half width 1.75 times 4, which is 7: from the centre at 12 the area ends at 19. The
      // earlier walk target at z 38 is outside, so a bot that kept its old goal fails here.
      EXPECT_TRUE(withinSafeArea(*after, zone->transform().position(), 1.75f * 4));
      if (before) {
        EXPECT_FALSE(engine::math::approximately(*before, *after));
      }
      break;
    case Goal::supply:
      ASSERT_TRUE(after);
      EXPECT_TRUE(engine::math::approximately(*after, kSupplyAt));
      // The place is remembered along with the goal, as a later decision compares it with where
      // the supply robot is then.
      EXPECT_TRUE(engine::math::approximately(bot.lastitembotpos, kSupplyAt));
      break;
    case Goal::item:
      ASSERT_TRUE(after);
      EXPECT_TRUE(engine::math::approximately(*after, kItemAt));
      break;
  }
}

// Values follow the field order of TransitionCase. ItemAbandonedOutOfZone, for example, reads:
// walking to an item, zone not in sight, no enemy, no supply robot, an item present, a low draw;
// the bot must turn to the zone at a safe position. The lambda at the end makes each name part of
// the test's name, so names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, LegacyTransitions,
    ::testing::Values(
        TransitionCase{"ZoneOutOfSight", {}, false, false, {}, false, false, moveState::zone, Goal::safe},
        TransitionCase{"ZoneBeatsEverything", {}, false, true, robotType::epic, true, true, moveState::zone, Goal::safe},
        TransitionCase{"BetterSupplyRobot", {}, true, false, robotType::rare, false, false, moveState::itembot, Goal::supply},
        TransitionCase{"EqualSupplyRobotLucky", {}, true, false, robotType::common, false, true, moveState::itembot, Goal::supply},
        TransitionCase{"EqualSupplyRobotPlain", {}, true, false, robotType::common, false, false, moveState::movenormal, Goal::safe},
        TransitionCase{"SupplyRobotBeatsEnemy", {}, true, true, robotType::rare, false, false, moveState::itembot, Goal::supply},
        TransitionCase{"Enemy", {}, true, true, {}, false, false, moveState::enemy, Goal::safe},
        TransitionCase{"EnemyBeatsItem", {}, true, true, {}, true, true, moveState::enemy, Goal::safe},
        TransitionCase{"ItemLucky", {}, true, false, {}, true, true, moveState::item, Goal::item},
        TransitionCase{"ItemPlain", {}, true, false, {}, true, false, moveState::movenormal, Goal::safe},
        TransitionCase{"NothingWandersAroundTheZone", {}, true, false, {}, false, false, moveState::movenormal, Goal::safe},
        // Already walking: the same kind of find keeps the goal.
        TransitionCase{"WalkingZoneKeeps", moveState::zone, false, false, {}, false, false, moveState::zone, Goal::unchanged},
        TransitionCase{"WalkingWanderKeeps", moveState::movenormal, true, false, {}, false, false, moveState::movenormal, Goal::unchanged},
        TransitionCase{"WalkingItemKeepsWithNothingNew", moveState::item, true, false, {}, false, false, moveState::item, Goal::unchanged},
        TransitionCase{"WalkingEnemyKeeps", moveState::enemy, true, true, {}, false, false, moveState::enemy, Goal::unchanged},
        TransitionCase{"WalkingSupplyKeeps", moveState::itembot, true, false, robotType::rare, false, false, moveState::itembot, Goal::unchanged},
        // A higher-ranked find or a lost enemy replaces the goal.
        TransitionCase{"LostEnemyWanders", moveState::enemy, true, false, {}, false, false, moveState::movenormal, Goal::safe},
        TransitionCase{"ItemAbandonedOutOfZone", moveState::item, false, false, {}, true, true, moveState::zone, Goal::safe},
        TransitionCase{"EnemyReplacesItem", moveState::item, true, true, {}, false, false, moveState::enemy, Goal::safe}),
    [](const ::testing::TestParamInfo<TransitionCase>& info) { return std::string(info.param.name); });

// ---- arrival -------------------------------------------------------------------------------

TEST_F(LegacyScene, StoppedBotDropsItsGoalAndPicksANewOne) {
  aimovement& bot = spawnBot(kBotAt);
  start();
  bot.decide();
  ASSERT_EQ(bot.movestate, moveState::movenormal);
  const glm::vec3 first = *bot.aiagent->destination();
  // The bound keeps a bot that never comes to rest from being taken for one that arrived.
  ASSERT_LT(walkUntilStopped(bot), 1500) << "never arrived";
  EXPECT_LT(glm::length(bot.transform().position() - first), 1.0f);
  // One call both drops the reached goal and picks the next. The state is movenormal before and
  // after, so only the new destination shows that this happened.
  bot.decide();
  EXPECT_EQ(bot.movestate, moveState::movenormal);
  EXPECT_FALSE(engine::math::approximately(*bot.aiagent->destination(), first)) << "a new wander";
}

TEST_F(LegacyScene, StoppedAtAnItemWaitsOneSecond) {
  aimovement& bot = spawnBot(kBotAt);
  spawnItem(kItemAt);
  start();
  // An item is chosen only on a low draw, so the seed makes the bot set out for it.
  world.random().setSeed(seedWithFirstDraw(true));
  bot.decide();
  ASSERT_EQ(bot.movestate, moveState::item);
  ASSERT_LT(walkUntilStopped(bot), 1500) << "never arrived";

  // A plain draw from here on, so the scan does not pick the item again and the state can stay
  // item only because of the wait.
  world.random().setSeed(seedWithFirstDraw(false));
  bot.decide();
  EXPECT_EQ(bot.movestate, moveState::item);
  EXPECT_TRUE(bot.waitingforitem);
  bot.decide();  // a second stop during the wait starts no second wait
  EXPECT_TRUE(bot.waitingforitem);

  configs->isStartingGame = false;  // keep the decision loop out of it
  world.steps(45, kFrame);          // 0.9 s
  EXPECT_EQ(bot.movestate, moveState::item);
  world.steps(10, kFrame);          // 1.1 s
  // The wait runs to its end although decisions are paused, and it leaves non behind. With the
  // loop running, a new goal could already have taken its place.
  EXPECT_EQ(bot.movestate, moveState::non);
  EXPECT_FALSE(bot.waitingforitem);
}

TEST_F(LegacyScene, StoppedAtASupplyRobotKeepsItUnlessItMoved) {
  aimovement& bot = spawnBot(kBotAt);
  // Rare beats the bot's common rarity outright, so no seed is needed for the bot to choose it.
  engine::Entity& supply = spawnSupplyRobot(robotType::rare, kSupplyAt);
  start();
  bot.decide();
  ASSERT_EQ(bot.movestate, moveState::itembot);
  ASSERT_LT(walkUntilStopped(bot), 1500) << "never arrived";

  bot.decide();
  EXPECT_EQ(bot.movestate, moveState::itembot);
  EXPECT_TRUE(engine::math::approximately(bot.lastitembotpos, kSupplyAt));

  // About 3.6 units from the old place, far more than a comparison with lastitembotpos could take
  // for rounding, yet still close enough to be seen.
  const glm::vec3 moved{13, 0, 9};
  supply.transform().setPosition(moved);
  world.step(kFrame);
  bot.decide();  // dropped, then taken up again at its new place
  EXPECT_EQ(bot.movestate, moveState::itembot);
  EXPECT_TRUE(engine::math::approximately(bot.lastitembotpos, moved));
  EXPECT_TRUE(engine::math::approximately(*bot.aiagent->destination(), moved));
}

// ---- skipped decisions ---------------------------------------------------------------------

TEST_F(LegacyScene, DecisionsAreSkippedBeforeStartOffTheMeshAndOutsideAi) {
  struct Case {
    const char* name;
    glm::vec3 at;
    robotState state;
    bool starting;
  };
  // Each case breaks one condition and keeps the others: the game not started, no mesh under the
  // bot, or a state other than ai. That way no case can pass because of another's condition.
  const Case cases[] = {
      {"before the start button", kBotAt, robotState::ai, false},
      {"off the mesh", {80, 0, 80}, robotState::ai, true},
      {"the player's robot", kBotAt, robotState::player, true},
      {"an idle robot", kBotAt, robotState::non, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    aimovement& bot = spawnBot(c.at);
    // The bot fetches its agent and robotController in its first frame, and both are used below.
    world.step(kFrame);
    bot.myRC->botstate = c.state;
    configs->isStartingGame = c.starting;
    bot.decide();
    world.steps(100, kFrame);  // the loop's decisions within 2 s are skipped too
    EXPECT_EQ(bot.movestate, moveState::non);
    // The missing destination shows that the decision was skipped as a whole, and not just that
    // the state was left alone.
    EXPECT_FALSE(bot.aiagent->destination());
    // Every case gets a bot of its own, since one left over would be seen as another robot and
    // would keep its loop running.
    world.destroy(bot.entity());
    world.step(kFrame);
  }
}

TEST_F(LegacyScene, LoopKeepsRunningWhileDecisionsAreSkipped) {
  aimovement& bot = spawnBot(kBotAt, {.state = robotState::player});
  start();
  // Three seconds cover at least two skipped decisions. A loop that ended at the first skip would
  // leave the bot idle for good, and the last check would fail.
  world.steps(150, kFrame);
  EXPECT_EQ(bot.movestate, moveState::non);
  bot.myRC->botstate = robotState::ai;
  // Longer than the longest wait of 1.5 s, so a decision falls into this span wherever the loop
  // was when the state changed.
  world.steps(80, kFrame);  // within 1.6 s, at least one decision has run
  EXPECT_EQ(bot.movestate, moveState::movenormal);
}

// ---- safe positions ------------------------------------------------------------------------

TEST_F(LegacyScene, SafePositionsSpreadOverTheZoneOrFiveUnitsOnceItHasShrunk) {
  struct Case {
    float scale;
    float half;  // world units on each axis
  };
  aimovement& bot = spawnBot(kBotAt);
  start();
  // The half width is 1.75 times the zone's scale, so 4 gives 7. At scale 0 that product would put
  // every position on the centre, and 5 units are used instead.
  for (const Case c : {Case{4, 7}, Case{0, 5}}) {
    SCOPED_TRACE(c.scale);
    zone->transform().setLocalScale({c.scale, 1, c.scale});
    float widest = 0;
    for (int i = 0; i < 300; ++i) {
      const glm::vec3 p = bot.safePosition();
      EXPECT_TRUE(withinSafeArea(p, zone->transform().position(), c.half)) << p.x << ", " << p.z;
      EXPECT_FLOAT_EQ(p.y, zone->transform().position().y);
      // Both axes are measured from the zone's centre at 12, and the largest distance over all
      // draws is kept.
      widest = std::max({widest, std::abs(p.x - 12), std::abs(p.z - 12)});
    }
    // Guards against positions bunched around the centre, which would pass the limit above: with
    // half 7 one coordinate must lie more than 6.3 out, with half 5 more than 4.5.
    EXPECT_GT(widest, 0.9f * c.half) << "the whole area is used";
  }
}

// ---- animation -----------------------------------------------------------------------------

TEST_F(LegacyScene, WalkAnimationFollowsTheAgentSpeed) {
  aimovement& bot = spawnBot({4, 0, 4}, {.moveSpeed = 1.5f});
  // Added before start(), so that the controller is there when the bot runs its first frame.
  engine::AnimationController& animator = bot.entity().add<engine::AnimationController>();
  animator.addFloat("speed");
  engine::AnimationState idle;
  idle.name = "idle";
  idle.length = 1;
  idle.loop = true;
  ASSERT_TRUE(animator.addState(idle));
  start();
  EXPECT_FLOAT_EQ(animator.speed, 1.0f) << "standing: normal playback";
  bot.aiagent->setDestination({4, 0, 38});
  // Three seconds at 6.9 units per second are at most 20.7 of the 34 units to the target, so the
  // bot is still at full speed and not slowing down to arrive.
  world.steps(150, kFrame);  // at full speed by now
  ASSERT_NEAR(glm::length(bot.aiagent->velocity()), 1.5f * 4.6f, 0.1f);
  // The parameter is the agent's speed in walk units: 6.9 / 4.6 = 1.5. It is separate from
  // animator.speed below, the playback rate, which happens to have the same value here.
  EXPECT_NEAR(animator.getFloat("speed"), 1.5f, 0.05f);
  EXPECT_FLOAT_EQ(animator.speed, 1.5f) << "FixAnimSpeedMultiplier while moving";
}

}  // namespace
}  // namespace kestrune::testing
