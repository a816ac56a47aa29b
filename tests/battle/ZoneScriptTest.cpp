// The safe zone's shrink and drift, the marker placement, the outline points and the wall pulse.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "battle/circleRenderer.h"
#include "battle/gameConfigs.h"
#include "battle/wallPulse.h"
#include "battle/zoneScript.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/render/LineRenderer.h"

namespace kestrune {
namespace {

// Fifty of these frames make one second, which the step counts below rely on.
constexpr float kFrame = 0.02f;  // seconds

// The marker's parent stands exactly where the safe zone starts, so the marker's local position is
// also the offset the zone has to travel. No zone component exists until a test calls makeZone.
class ZoneFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    configs = &world.createEntity("rules").add<gameConfigs>();
    safe = &world.createEntity("safezone");
    safe->setTag("safezone");
    safe->transform().setPosition({100, 0, 100});
    safe->transform().setLocalScale(glm::vec3(10.0f));
    centre = &world.createEntity("centre");
    centre->transform().setPosition({100, 0, 100});
    marker = &centre->createChild("nextzone");
    marker->setTag("nextzone");
  }

  // The fields are filled in after the component is added, so this must be called before the first
  // step that should use them.
  zoneScript& makeZone(float shrinkspeed) {
    engine::Entity& object = world.createEntity("zone");
    object.setTag("zone");
    zoneScript& zone = object.add<zoneScript>();
    zone.safezone = safe;
    zone.nextzone = marker;
    zone.shrinkspeed = shrinkspeed;
    return zone;
  }

  engine::World world;
  gameConfigs* configs = nullptr;
  engine::Entity* safe = nullptr;
  engine::Entity* centre = nullptr;
  engine::Entity* marker = nullptr;
};

TEST_F(ZoneFixture, MarkerLandsWithinRangeOfItsParentOnTheGroundPlane) {
  makeZone(1);
  world.step(kFrame);
  const glm::vec3 local = marker->transform().localPosition();
  EXPECT_LE(std::abs(local.x), 170.0f);
  EXPECT_LE(std::abs(local.z), 170.0f);
  EXPECT_EQ(local.y, 0.0f);
  // One draw used for both coordinates would keep the marker on a diagonal.
  EXPECT_NE(local.x, local.z) << "the two coordinates are drawn independently";
  EXPECT_FLOAT_EQ(marker->transform().position().x, 100 + local.x) << "local to the parent at the centre";
}

// Exact comparison is intended here: values that nobody writes to carry no rounding error.
TEST_F(ZoneFixture, NothingMovesBeforeTheMatchRuns) {
  makeZone(5);
  world.steps(50, kFrame);
  EXPECT_EQ(safe->transform().localScale(), glm::vec3(10.0f));
  EXPECT_EQ(safe->transform().position(), glm::vec3(100, 0, 100));
  configs->isStartingGame = true;  // the countdown alone does not start the zone
  world.steps(10, kFrame);
  EXPECT_EQ(safe->transform().localScale(), glm::vec3(10.0f));
}

TEST_F(ZoneFixture, ShrinksAndDriftsByTheStepAlongStraightLines) {
  makeZone(2);
  world.step(kFrame);  // marker placed
  // The first step places the marker at random, so the test's own position has to be written after
  // it.
  marker->transform().setLocalPosition({30, 0, 40});  // 50 units from the centre
  configs->isGameStarted = true;
  world.steps(50, kFrame);  // one second: step 2 in all
  // The speed is a distance along the whole scale vector, not per axis. From (10, 10, 10) towards
  // zero each axis loses 2 / sqrt(3), about 1.155, which leaves about 8.845.
  const float perAxis = 10 - 2 / std::sqrt(3.0f);
  EXPECT_NEAR(safe->transform().localScale().x, perAxis, 1e-3);
  EXPECT_NEAR(safe->transform().localScale().z, perAxis, 1e-3);
  const glm::vec3 p = safe->transform().position();
  // The offset (30, 40) has length 50 and direction (0.6, 0.8), so 2 units of travel end at
  // (101.2, 101.6).
  EXPECT_NEAR(p.x, 100 + 2 * 0.6f, 1e-3);
  EXPECT_NEAR(p.z, 100 + 2 * 0.8f, 1e-3);
}

TEST_F(ZoneFixture, ZeroSpeedKeepsTheEditorSizeAndPlace) {
  makeZone(0);
  configs->isGameStarted = true;
  world.steps(200, kFrame);
  EXPECT_EQ(safe->transform().localScale(), glm::vec3(10.0f));
  EXPECT_EQ(safe->transform().position(), glm::vec3(100, 0, 100));
}

// The distance to travel is zero here, so there is no direction to normalize; the exact position
// check would also catch a NaN.
TEST_F(ZoneFixture, MarkerAtTheCentreOnlyShrinks) {
  makeZone(3);
  world.step(kFrame);
  marker->transform().setLocalPosition({0, 0, 0});
  configs->isGameStarted = true;
  world.steps(20, kFrame);
  EXPECT_EQ(safe->transform().position(), glm::vec3(100, 0, 100));
  EXPECT_LT(safe->transform().localScale().x, 10.0f);
}

TEST_F(ZoneFixture, LongFrameStopsExactlyAtTheMarkerAndAtZero) {
  makeZone(1000);
  world.step(kFrame);
  marker->transform().setLocalPosition({-60, 0, 25});
  configs->isGameStarted = true;
  // One step of 1000 units faces 65 units to the marker and about 17.3 units of scale, so both
  // must be clamped at their targets instead of overshooting.
  world.step(1.0f);  // a step far longer than both distances
  EXPECT_EQ(safe->transform().localScale(), glm::vec3(0.0f));
  const glm::vec3 p = safe->transform().position();
  EXPECT_NEAR(p.x, 40, 1e-3);
  EXPECT_NEAR(p.z, 125, 1e-3);
  world.steps(10, kFrame);
  EXPECT_EQ(safe->transform().localScale(), glm::vec3(0.0f)) << "collapsed for good";
}

TEST_F(ZoneFixture, CentreReachesTheMarkerAndStaysWhileTheSizeKeepsShrinking) {
  makeZone(5);
  world.step(kFrame);
  marker->transform().setLocalPosition({5, 0, 0});  // reached after 1 s; the scale after 10*sqrt(3)/5 s
  configs->isGameStarted = true;
  // After 2 s the scale has covered 10 of its 17.3 units and each axis is still about 4.2. After 4
  // s it would have covered 20, so it is at zero.
  world.steps(100, kFrame);
  EXPECT_NEAR(safe->transform().position().x, 105, 1e-3);
  EXPECT_GT(safe->transform().localScale().x, 0.0f);
  world.steps(100, kFrame);
  EXPECT_NEAR(safe->transform().position().x, 105, 1e-3);
  EXPECT_EQ(safe->transform().localScale(), glm::vec3(0.0f));
}

// ---- outline -------------------------------------------------------------------------------

TEST(CircleRenderer, FourSegmentsGiveFivePointsFromTwentyDegreesClosingTheOutline) {
  engine::World world;
  circleRenderer& outline = world.createEntity("ring").add<circleRenderer>();
  outline.segments = 4;
  outline.xradius = 1;
  outline.yradius = 1;
  outline.apply = true;
  world.step(kFrame);
  EXPECT_FALSE(outline.apply);
  const std::vector<glm::vec3>& p = outline.points();
  ASSERT_EQ(p.size(), 5u);
  // The step is 360 / 4 = 90 degrees from a start of 20. The last angle, 380, is 20 again after a
  // full turn, which closes the outline. Sine gives x and cosine gives y, so the angle is measured
  // from the y axis.
  const float degrees[] = {20, 110, 200, 290, 380};
  for (size_t i = 0; i < 5; ++i) {
    const float r = glm::radians(degrees[i]);
    EXPECT_NEAR(p[i].x, std::sin(r), 1e-5) << i;
    EXPECT_NEAR(p[i].y, std::cos(r), 1e-5) << i;
    EXPECT_EQ(p[i].z, 0.0f);
  }
  EXPECT_NEAR(p[4].x, p[0].x, 1e-5);
  EXPECT_NEAR(p[4].y, p[0].y, 1e-5);
}

TEST(CircleRenderer, HandsThePointsToTheLineRendererAsLocalPoints) {
  engine::World world;
  engine::Entity& ring = world.createEntity("ring");
  engine::LineRenderer& line = ring.add<engine::LineRenderer>();
  circleRenderer& outline = ring.add<circleRenderer>();
  outline.segments = 8;
  outline.xradius = outline.yradius = 3;
  outline.apply = true;
  world.step(kFrame);
  EXPECT_FALSE(line.useWorldSpace);
  // Eight segments need nine points because the starting point is repeated at the end.
  ASSERT_EQ(line.positionCount(), 9u);
  EXPECT_EQ(line.points, outline.points());
}

TEST(CircleRenderer, RadiiScaleTheAxesSeparatelyAndApplyFalseDoesNothing) {
  engine::World world;
  circleRenderer& outline = world.createEntity("ring").add<circleRenderer>();
  outline.segments = 3;
  outline.xradius = 2;
  outline.yradius = 5;
  world.step(kFrame);
  EXPECT_TRUE(outline.points().empty()) << "not requested yet";
  outline.apply = true;
  world.step(kFrame);
  ASSERT_EQ(outline.points().size(), 4u);
  EXPECT_NEAR(outline.points()[0].x, 2 * std::sin(glm::radians(20.0f)), 1e-5);
  EXPECT_NEAR(outline.points()[0].y, 5 * std::cos(glm::radians(20.0f)), 1e-5);
  outline.xradius = 9;  // changed without a request
  world.steps(3, kFrame);
  // Still 2 * sin(20°), about 0.684; a rebuild with the new radius would give about 3.08.
  EXPECT_NEAR(outline.points()[0].x, 2 * std::sin(glm::radians(20.0f)), 1e-5);
}

TEST(CircleRenderer, NegativeSegmentCountsBuildNoPoints) {
  engine::World world;
  circleRenderer& outline = world.createEntity("ring").add<circleRenderer>();
  outline.segments = -1;
  outline.xradius = outline.yradius = 1;
  outline.apply = true;
  world.step(kFrame);
  EXPECT_TRUE(outline.points().empty());
  // The request is used up even when nothing is built, so it does not stay pending for later
  // frames.
  EXPECT_FALSE(outline.apply);
}

// ---- wall pulse ----------------------------------------------------------------------------

class WallPulseFixture : public ::testing::Test {
 protected:
  // The light has to be the first child, because lit() reads child 0. It starts inactive so that a
  // lit wall can only be the pulse's doing.
  engine::Entity& addWall(const std::string& name) {
    engine::Entity& wall = world.createEntity(name);
    wall.setTag("wallpulse");
    engine::Entity& light = wall.createChild("light");
    light.setActive(false);
    return wall;
  }
  bool lit(engine::Entity& wall) { return wall.child(0)->activeSelf(); }
  // Rounds to whole frames, so 2.1 s runs 105 of them.
  void run(double seconds) { world.steps(int(std::lround(seconds / kFrame)), kFrame); }

  engine::World world;
};

// The switches fall at 2, 4, 6 and 8 s. Each check is made 0.1 s away from one, so a frame of
// difference in timing does not matter.
TEST_F(WallPulseFixture, LightsEachWallForTwoSecondsInTurnThenStartsOver) {
  engine::Entity& a = addWall("a");
  engine::Entity& b = addWall("b");
  world.createEntity("pulse").add<wallPulse>();
  run(1.9);
  EXPECT_FALSE(lit(a));
  run(0.2);  // 2.1 s
  EXPECT_TRUE(lit(a));
  EXPECT_FALSE(lit(b));
  run(2.0);  // 4.1 s
  EXPECT_FALSE(lit(a));
  EXPECT_TRUE(lit(b));
  run(2.0);  // 6.1 s: the list is done, the routine waits 2 s again
  EXPECT_FALSE(lit(a));
  EXPECT_FALSE(lit(b));
  run(2.0);  // 8.1 s
  EXPECT_TRUE(lit(a));
}

TEST_F(WallPulseFixture, WithNoWallsItOnlyWaits) {
  wallPulse& pulse = world.createEntity("pulse").add<wallPulse>();
  // Long enough for several empty rounds, which must neither end nor disable the routine.
  run(10);
  EXPECT_TRUE(pulse.isActiveAndEnabled());
  engine::Entity& late = addWall("late");  // joins the list taken at the next round
  run(2.1);
  EXPECT_TRUE(lit(late));
}

TEST_F(WallPulseFixture, AWallDestroyedWhileLitIsSkippedAndTheNextOneLights) {
  engine::Entity& a = addWall("a");
  engine::Entity& b = addWall("b");
  world.createEntity("pulse").add<wallPulse>();
  run(2.1);
  ASSERT_TRUE(lit(a));
  // This happens at 2.1 s, in the middle of the wall's turn. The reference is dead from here on,
  // so only b is checked, at 4.1 s, when its normal turn has begun.
  world.destroy(a);
  run(2.0);
  EXPECT_TRUE(lit(b));
}

}  // namespace
}  // namespace kestrune
