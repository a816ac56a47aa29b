// The computer robot: its goal table, the scan's rules, arrival, the start of its repeating
// calls, walking by root motion, and a new decision when a wall holds it back.
#include "ai/newaimovment.h"

#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "WalkScene.h"
#include "engine/core/Entity.h"
#include "engine/math/MathUtil.h"
#include "engine/util/Random.h"

namespace kestrune::testing {
namespace {

const glm::vec3 kBotAt{100, 0, 100};  // the zone's centre

enum class Goal { item, safe, nearRobot };

// One row fixes the draw and what the bot can see. r goes straight into decide(), so the
// thresholds are tested without relying on a seed; goal includes the fallback taken when the drawn
// goal is not in sight.
struct DrawCase {
  const char* name;
  float r;
  bool itemInSight;
  std::optional<glm::vec3> robotAt;  // another robot in sight
  Goal goal;
};

void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

class BotGoal : public WalkScene, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(BotGoal, DrawPicksTheGoal) {
  const DrawCase& c = GetParam();
  build();
  newaimovment& bot = *spawnWalker(kBotAt, {.state = robotState::ai}).get<newaimovment>();
  const glm::vec3 itemAt{110, 0.5f, 104};
  if (c.itemInSight) spawnMarker("item", layers::item, itemAt);
  if (c.robotAt) spawnWalker(*c.robotAt, {.state = robotState::non});
  world.step(kStep);

  // Draws up to and including 0.05 seek the item, those up to and including 0.45 a safe position,
  // larger ones a robot. When the chosen item or robot is not in sight, the bot falls back to a
  // safe position.
  bot.decide(c.r);
  const glm::vec3 d = bot.destenation;
  switch (c.goal) {
    case Goal::item:
      EXPECT_TRUE(engine::math::approximately(d, itemAt));
      break;
    case Goal::safe: {
      // 0.75 x the zone's scale of 20 around its centre, at the zone's height.
      EXPECT_LE(std::abs(d.x - 100), 15.0f + 1e-4f);
      EXPECT_LE(std::abs(d.z - 100), 15.0f + 1e-4f);
      EXPECT_EQ(d.y, 0.0f);
      EXPECT_FALSE(engine::math::isZero(d));
      break;
    }
    case Goal::nearRobot: {
      // The offset is drawn in whole units from -30 to 29: near a robot at x = 104 the
      // destination's x lies between about 74 and 133.
      const glm::vec3 offset = d - bot.enemybot;
      EXPECT_TRUE(engine::math::approximately(bot.enemybot, world.findAllWithTag("robot").back()->transform().position()));
      EXPECT_EQ(offset.x, std::floor(offset.x)) << "whole numbers";
      EXPECT_EQ(offset.z, std::floor(offset.z));
      EXPECT_GE(offset.x, -30.0f);
      EXPECT_LE(offset.x, 29.0f);
      EXPECT_GE(offset.z, -30.0f);
      EXPECT_LE(offset.z, 29.0f);
      EXPECT_EQ(offset.y, 0.0f);
      break;
    }
  }
}

// The rows sit on both sides of each threshold: 0.05 and 0.0501, 0.45 and 0.4501. The 0.03 row
// still places a robot 4 units away, which shows that a missing item leads to safety and not to
// the robot. In the last row the robot is 35 units away and is not seen.
INSTANTIATE_TEST_SUITE_P(
    Bot, BotGoal,
    ::testing::Values(DrawCase{"LowDrawSeeksTheItem", 0.0f, true, std::nullopt, Goal::item},
                      DrawCase{"ExactlyFivePercentIsStillTheItem", 0.05f, true, std::nullopt, Goal::item},
                      DrawCase{"NoItemInSightFallsBackToSafety", 0.03f, false, glm::vec3(104, 0, 100), Goal::safe},
                      DrawCase{"JustAboveFivePercentIsSafety", 0.0501f, true, glm::vec3(104, 0, 100), Goal::safe},
                      DrawCase{"ExactlyFortyFivePercentIsSafety", 0.45f, true, glm::vec3(104, 0, 100), Goal::safe},
                      DrawCase{"HighDrawGoesNearTheRobot", 0.4501f, true, glm::vec3(104, 0, 100), Goal::nearRobot},
                      DrawCase{"TopDrawGoesNearTheRobot", 1.0f, false, glm::vec3(90, 0, 95), Goal::nearRobot},
                      DrawCase{"NoRobotInSightFallsBackToSafety", 0.9f, true, std::nullopt, Goal::safe},
                      DrawCase{"RobotBeyondSightFallsBackToSafety", 0.9f, false, glm::vec3(100, 0, 135), Goal::safe}));

TEST_F(WalkScene, SeededDecisionsRepeat) {
  build();
  newaimovment& bot = *spawnWalker(kBotAt, {.state = robotState::ai}).get<newaimovment>();
  spawnWalker({108, 0, 96}, {.state = robotState::non});
  world.step(kStep);
  // Seeding comes after the spawns and the step, so nothing they draw shifts the sequence. The
  // world is not stepped between the two loops, so both decide from the same positions.
  world.random().setSeed(42);
  std::vector<glm::vec3> first;
  for (int i = 0; i < 6; ++i) {
    bot.myupdate();
    first.push_back(bot.destenation);
  }
  world.random().setSeed(42);
  for (int i = 0; i < 6; ++i) {
    bot.myupdate();
    EXPECT_EQ(bot.destenation, first[size_t(i)]) << "decision " << i;
  }
}

// enemybot and healthpos hold one result each, so when several bodies qualify, the one listed last
// overwrites the others. Distance plays no part: the robot at (120, 110) is about 22.4 units away
// and replaces the one at 4.
TEST_F(WalkScene, ScanSkipsItselfAndKeepsTheLastListedRobotAndItem) {
  build();
  newaimovment& bot = *spawnWalker(kBotAt, {.state = robotState::ai}).get<newaimovment>();
  world.step(kStep);
  bot.findtriggers();
  EXPECT_TRUE(bot.IsInZone);
  EXPECT_TRUE(engine::math::isZero(bot.enemybot)) << "its own body is tagged robot too";
  EXPECT_TRUE(engine::math::isZero(bot.healthpos)) << "and is not an item either";

  spawnWalker({104, 0, 100}, {.state = robotState::non});   // near
  spawnWalker({120, 0, 110}, {.state = robotState::non});   // farther, listed later: wins
  spawnMarker("item", layers::item, {102, 0.5f, 100});
  engine::Entity& lastItem = spawnMarker("item", layers::item, {118, 0.5f, 100});
  spawnMarker("robot", 3, {101, 0.5f, 101});                 // off the scan's layers
  spawnMarker("robot", layers::robot, {100, 0.5f, 131.5f});  // beyond the sight radius
  world.step(kStep);
  bot.findtriggers();
  EXPECT_NEAR(bot.enemybot.x, 120, 0.05f);
  EXPECT_NEAR(bot.enemybot.z, 110, 0.05f);
  EXPECT_TRUE(engine::math::approximately(bot.healthpos, lastItem.transform().position()));

  // The zone leaves the layers the scan looks at while the bot stays where it was. IsInZone has to
  // drop back to false, so a scan must set the flag afresh and not just raise it.
  zone->setLayer(3);
  world.step(kStep);
  bot.findtriggers();
  EXPECT_FALSE(bot.IsInZone);
}

// A zero vector in enemybot means that no robot was seen, so one standing exactly at the origin
// cannot be told from none. It is only about 14.1 units from the bot, within sight, yet
// gotoNearBot ends in a safe position.
TEST_F(WalkScene, ARobotAtTheOriginCountsAsNone) {
  build();
  zone->transform().setPosition({20, 0, 20});
  newaimovment& bot = *spawnWalker({10, 0, 10}, {.state = robotState::ai}).get<newaimovment>();
  spawnMarker("robot", layers::robot, {0, 0, 0});
  world.step(kStep);
  bot.gotoNearBot();
  EXPECT_TRUE(engine::math::isZero(bot.enemybot));
  EXPECT_LE(std::abs(bot.destenation.x - 20), 15.0f + 1e-4f) << "a safe position instead";
}

struct SafeCase {
  const char* name;
  glm::vec3 zoneAt;
  float zoneScale;
  float half;      // expected half-width of the draw around the zone's centre
  // The y component of both bounds holds the world's z.
  glm::vec2 low;   // expected bounds after the arena clamp
  glm::vec2 high;
};

void PrintTo(const SafeCase& c, std::ostream* os) { *os << c.name; }

class SafePosition : public WalkScene, public ::testing::WithParamInterface<SafeCase> {};

TEST_P(SafePosition, DrawsAroundTheZoneInsideTheArena) {
  const SafeCase& c = GetParam();
  build();
  zone->transform().setPosition(c.zoneAt);
  zone->transform().setLocalScale({c.zoneScale, 1, c.zoneScale});
  newaimovment& bot = *spawnWalker(kBotAt, {.state = robotState::ai}).get<newaimovment>();
  world.step(kStep);
  glm::vec2 seenLow{1e9f}, seenHigh{-1e9f};
  // Drawn evenly, 400 values all miss the outer tenth of the range with a chance of 0.9^400, about
  // 5e-19, so the spread check below does not fail by luck.
  for (int i = 0; i < 400; ++i) {
    const glm::vec3 p = bot.findSafePos();
    ASSERT_GE(p.x, c.low.x - 1e-4f);
    ASSERT_LE(p.x, c.high.x + 1e-4f);
    ASSERT_GE(p.z, c.low.y - 1e-4f);
    ASSERT_LE(p.z, c.high.y + 1e-4f);
    ASSERT_EQ(p.y, c.zoneAt.y);
    seenLow = glm::min(seenLow, glm::vec2(p.x, p.z));
    seenHigh = glm::max(seenHigh, glm::vec2(p.x, p.z));
  }
  // The draws spread over the whole allowed square, not a part of it.
  EXPECT_LT(seenLow.x, c.low.x + 0.1f * (c.high.x - c.low.x));
  EXPECT_GT(seenHigh.x, c.high.x - 0.1f * (c.high.x - c.low.x));
}

// The half-width is 0.75 x the zone's scale, so 20 gives 15; a scale of 0 gives 5 instead. In the
// last row 190 ± 15 would span 175 to 205 and 8 ± 15 would span -7 to 23; the arena's limits of 5
// and 195 cut them to 175..195 and 5..23.
INSTANTIATE_TEST_SUITE_P(
    Bot, SafePosition,
    ::testing::Values(SafeCase{"AroundTheZone", {100, 0, 100}, 20, 15, {85, 85}, {115, 115}},
                      SafeCase{"ShrunkToNothingUsesFive", {60, 2, 140}, 0, 5, {55, 135}, {65, 145}},
                      SafeCase{"ClampedIntoTheArena", {190, 0, 8}, 20, 15, {175, 5}, {195, 23}}));

TEST_F(WalkScene, CheckReachedDecidesOnlyWithinTwoUnits) {
  build();
  newaimovment& bot = *spawnWalker(kBotAt, {.state = robotState::ai}).get<newaimovment>();
  world.step(kStep);
  const glm::vec3 here = bot.transform().position();
  struct Row {
    float distance;
    bool decides;
  };
  // The limit itself does not count as reached: 1.99 decides, 2.0 does not. A decision shows only
  // as a changed destination, so the target is kept for comparison.
  for (const Row row : {Row{1.0f, true}, Row{1.99f, true}, Row{2.0f, false}, Row{2.5f, false}}) {
    const glm::vec3 target = here + glm::vec3(row.distance, 0, 0);
    bot.destenation = target;
    bot.decide(1.0f);  // fresh headway window, then put the row's destination back
    bot.destenation = target;
    bot.checkReached();
    EXPECT_EQ(!engine::math::approximately(bot.destenation, target), row.decides) << "distance " << row.distance;
  }
  bot.destenation = glm::vec3(0.0f);
  bot.checkReached();
  EXPECT_TRUE(engine::math::isZero(bot.destenation)) << "no destination: nothing to check";
}

TEST_F(WalkScene, RepeatingCallsStartWithTheCountdownAndTheBotStandsUntilTheFirstDecision) {
  build();
  newaimovment& bot = *spawnWalker(kBotAt, {.state = robotState::ai}).get<newaimovment>();
  seconds(1.0f);
  EXPECT_FALSE(bot.isStartedOnce);
  EXPECT_FALSE(bot.isRepeating("myupdate"));
  configs->isStartingGame = true;
  world.step(kStep);
  EXPECT_TRUE(bot.isStartedOnce);
  EXPECT_TRUE(bot.isRepeating("myupdate"));
  EXPECT_TRUE(bot.isRepeating("checkReached"));
  const glm::vec3 from = bot.transform().position();
  // myupdate first runs 1 s after its start: 0.9 s is still too early, and the further 0.2 s below
  // bring the total to 1.1 s.
  seconds(0.9f);
  EXPECT_TRUE(engine::math::isZero(bot.destenation));
  EXPECT_LT(glm::length(bot.transform().position() - from), 0.02f) << "stands until the first decision";
  seconds(0.2f);
  EXPECT_FALSE(engine::math::isZero(bot.destenation)) << "first decision after 1 s";
}

TEST_F(WalkScene, BotWalksToItsDestinationAtEightyPercentAndStops) {
  build();
  robotController& rc = spawnWalker(kBotAt, {.state = robotState::ai});
  newaimovment& bot = *rc.get<newaimovment>();
  seconds(0.5f);
  // The target is 13 units off (12 and 5 at a right angle). To be within 1 unit after 4.6 s, the
  // bot has to average over 2.6 units per second, easing in included.
  const glm::vec3 target = rc.transform().position() + glm::vec3(-12, 0, 5);
  bot.destenation = target;
  seconds(0.6f);
  EXPECT_NEAR(rc.get<engine::AnimationController>()->getFloat("speed"), 0.8f, 0.05f) << "0.8 x moveSpeed";
  seconds(4.0f);
  const glm::vec3 at = rc.transform().position();
  EXPECT_LT(glm::length(glm::vec2(at.x - target.x, at.z - target.z)), 1.0f) << "arrived";
  EXPECT_LT(glm::length(rc.get<engine::RigidBody>()->velocity() * glm::vec3(1, 0, 1)), 0.5f) << "and stopped";
  EXPECT_NEAR(rc.get<engine::AnimationController>()->getFloat("speed"), 0.0f, 0.05f);
}

TEST_F(WalkScene, ABotHeldBackByAWallDecidesAgain) {
  build();
  zone->setLayer(3);  // nothing in sight: every decision is a safe position
  robotController& rc = spawnWalker(kBotAt, {.state = robotState::ai});
  // The second bot is the comparison: same distance, same checks, no wall. It shows that the new
  // decision comes from being held back and not from checking alone.
  robotController& free = spawnWalker({60, 0, 60}, {.state = robotState::ai});
  addWall({100, 1, 103}, {10, 2, 1});  // across the first bot's way
  newaimovment& blocked = *rc.get<newaimovment>();
  newaimovment& open = *free.get<newaimovment>();
  seconds(0.5f);
  const glm::vec3 far = rc.transform().position() + glm::vec3(0, 0, 40);
  blocked.destenation = far;
  open.destenation = free.transform().position() + glm::vec3(0, 0, 40);
  const glm::vec3 openGoal = open.destenation;
  // The game has not been started, so no repeating calls run and the test makes the checks itself,
  // one per simulated second. The open bot would need 7.6 units per second to get within 2 units
  // of its goal in that time, so arrival does not come into it.
  for (int check = 0; check < 5; ++check) {
    seconds(1.0f);
    blocked.checkReached();
    open.checkReached();
  }
  EXPECT_LT(rc.transform().position().z, 103.0f) << "the wall held it back";
  EXPECT_GE(blocked.stuckDecisions(), 1);
  EXPECT_FALSE(engine::math::approximately(blocked.destenation, far)) << "a new destination";
  EXPECT_EQ(open.stuckDecisions(), 0) << "a walking bot keeps its goal";
  EXPECT_TRUE(engine::math::approximately(open.destenation, openGoal));
}

}  // namespace
}  // namespace kestrune::testing
