// The minimap: map scroll, arrow toward the next-zone marker, zone rings.
#include <gtest/gtest.h>

#include "battle/robotController.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "presentation/minimaphandler.h"

namespace kestrune {
namespace {

constexpr float kFrame = 0.02f;

// The two rings hang at different levels: nextRing is a child of the map and scrolls with it,
// while safeRing is a child of the frame and has to have the map's offset added. The zone objects
// are not handed to the handler; they carry the tags by which it can find them.
struct MinimapFixture : ::testing::Test {
  engine::World world;
  engine::Entity& zoneRoot = world.createEntity("zoneRoot");
  engine::Entity& safezone = zoneRoot.createChild("safezone");
  engine::Entity& nextzone = zoneRoot.createChild("nextzone");
  engine::Entity& playerRobot = world.createEntity("player");
  engine::Entity& frame = world.createEntity("minimap");
  engine::Entity& map = frame.createChild("map");
  engine::Entity& nextRing = map.createChild("nextRing");
  engine::Entity& safeRing = frame.createChild("safeRing");
  engine::Entity& arrow = frame.createChild("arrow");
  minimaphandler& minimap = frame.add<minimaphandler>();

  MinimapFixture() {
    safezone.setTag("safezone");
    nextzone.setTag("nextzone");
    minimap.mappos = map;
    minimap.uinextzone = nextRing;
    minimap.uisafezone = safeRing;
    minimap.arrow = arrow;
    minimap.player = playerRobot;
    // The marker's scale sets the distance at which the arrow appears: 2.5 x 5 = 12.5.
    nextzone.transform().setLocalScale(glm::vec3(5));
  }
  // Places the player, runs one frame and returns where the map ended up. Several tests ignore the
  // result and use this just to move and step.
  glm::vec3 mapAt(glm::vec3 player) {
    playerRobot.transform().setPosition(player);
    world.step(kFrame);
    return map.transform().localPosition();
  }
};

TEST_F(MinimapFixture, MapImageScrollsOppositeThePlayerAtTheMapScale) {
  struct Case {
    glm::vec3 player;
    glm::vec3 map;
  };
  // The offset is 512 - 2.56 per world unit, with world z going to image y and the height ignored.
  // For (100, -3, 50) that is 512 - 256 = 256 and 512 - 128 = 384; at 200 the offset reaches 0.
  for (const Case& c : {Case{{0, 7, 0}, {512, 512, 0}}, Case{{100, -3, 50}, {256, 384, 0}},
                        Case{{200, 0, 200}, {0, 0, 0}}}) {
    const glm::vec3 got = mapAt(c.player);
    EXPECT_NEAR(got.x, c.map.x, 1e-3f);
    EXPECT_NEAR(got.y, c.map.y, 1e-3f);
    EXPECT_EQ(got.z, 0.0f);
  }
}

TEST_F(MinimapFixture, ArrowShowsBeyondTwoAndAHalfMarkerScalesCountingHeight) {
  nextzone.transform().setLocalPosition({50, 0, 50});
  // The distance is 12.5, equal to the limit, and 37.5 is exact in a float, so this checks that
  // the comparison is strict.
  mapAt({50, 0, 50 - 12.5f});
  EXPECT_FALSE(arrow.activeSelf()) << "12.5 is not beyond 2.5 x 5";
  mapAt({50, 0, 50 - 12.6f});
  EXPECT_TRUE(arrow.activeSelf());
  // The horizontal distance is 0 here. The arrow would be hidden if the height were left out.
  mapAt({50, 12.6f, 50});
  EXPECT_TRUE(arrow.activeSelf()) << "a player right above the marker is still far from it";
  nextzone.transform().setLocalScale(glm::vec3(0));
  mapAt({50, 0, 50.01f});
  EXPECT_TRUE(arrow.activeSelf()) << "scale 0 shows the arrow at any distance";
}

TEST_F(MinimapFixture, ArrowTurnsAgainstTheHeadingTowardTheMarker) {
  nextzone.transform().setLocalPosition({100, 0, 100});
  struct Case {
    glm::vec3 player;
    float heading;  // degrees from +z toward +x
  };
  // With the marker at (100, 100), a player at (50, 100) has it toward +x, heading 90. Headings
  // grow clockwise while a positive z rotation turns counterclockwise on screen, hence the minus
  // sign in the expected rotation. Each player stands 50 away, beyond the limit of 12.5.
  for (const Case& c : {Case{{50, 0, 100}, 90}, Case{{100, 0, 50}, 0}, Case{{100, 0, 150}, 180},
                        Case{{150, 0, 100}, 270}}) {
    mapAt(c.player);
    const float off = engine::math::angle(arrow.transform().rotation(), engine::math::euler(0, 0, -c.heading));
    EXPECT_LT(off, 0.01f) << "heading " << c.heading;
  }
}

TEST_F(MinimapFixture, RingsCopyZoneScalesAndSitOnTheMap) {
  safezone.transform().setLocalPosition({100, 0, 100});
  safezone.transform().setLocalScale(glm::vec3(150));
  nextzone.transform().setLocalPosition({50, 0, 80});
  mapAt({100, 0, 50});
  EXPECT_EQ(nextRing.transform().localScale(), glm::vec3(5));
  EXPECT_EQ(safeRing.transform().localScale(), glm::vec3(150));
  // A zone's place on the map is its position times 2.56: 50 gives 128 and 80 gives 204.8. No
  // offset is added, because the map is this ring's parent.
  EXPECT_NEAR(nextRing.transform().localPosition().x, 128, 1e-3f);
  EXPECT_NEAR(nextRing.transform().localPosition().y, 204.8f, 1e-3f);
  EXPECT_NEAR(safeRing.transform().localPosition().x, 256 + 256, 1e-3f) << "map offset plus the zone";
  EXPECT_NEAR(safeRing.transform().localPosition().y, 384 + 256, 1e-3f);
  // Changing the zone between two frames shows that the scale is copied again on a later step and
  // not just at the start.
  safezone.transform().setLocalScale(glm::vec3(149.5f));
  mapAt({100, 0, 50});
  EXPECT_EQ(safeRing.transform().localScale(), glm::vec3(149.5f)) << "the ring shrinks with the zone";
}

TEST_F(MinimapFixture, NothingMovesWithoutAPlayerOrWithoutZoneObjects) {
  // The position (1, 1, 0) serves as a marker: a player at the origin would move the map to (512,
  // 512), so any scrolling is noticed.
  map.transform().setLocalPosition({1, 1, 0});
  minimap.player = nullptr;
  mapAt({0, 0, 0});
  EXPECT_EQ(map.transform().localPosition(), glm::vec3(1, 1, 0));
  minimap.player = playerRobot;
  world.destroy(playerRobot);
  world.step(kFrame);
  // The marker position is set again after the step that follows the destruction, so the check
  // covers the frames in which the player is already gone.
  map.transform().setLocalPosition({1, 1, 0});
  world.steps(2, kFrame);
  EXPECT_EQ(map.transform().localPosition(), glm::vec3(1, 1, 0)) << "a destroyed player counts as unset";
}

TEST(minimaphandlerScene, MissingZoneObjectsKeepTheMapStill) {
  engine::World world;
  engine::Entity& robot = world.createEntity("robot");
  engine::Entity& map = world.createEntity("map");
  minimaphandler& minimap = world.createEntity("minimap").add<minimaphandler>();
  minimap.mappos = map;
  minimap.player = robot;
  // The robot stands at the origin, so a working minimap would move the map to 512. Staying at 0
  // shows that missing zones stop the update without a crash.
  world.steps(2, kFrame);
  EXPECT_EQ(map.transform().localPosition(), glm::vec3(0));
}

TEST_F(MinimapFixture, FollowsThePlayersCurrentRobotThroughACapture) {
  engine::Entity& first = world.createEntity("first");
  engine::Entity& second = world.createEntity("second");
  robotController& firstRC = first.add<robotController>();
  robotController& secondRC = second.add<robotController>();
  first.transform().setPosition({100, 0, 50});
  second.transform().setPosition({0, 0, 0});
  firstRC.setRobotState(robotState::player);
  world.step(kFrame);
  // The fixture's own player still stands at the origin, which would give 512. Reading 256, from x
  // = 100, proves that the state change redirected the minimap to this robot.
  EXPECT_NEAR(map.transform().localPosition().x, 256, 1e-3f);
  // The test does not switch the first robot back itself; the latest robot made the player's has
  // to win.
  secondRC.setRobotState(robotState::player);  // what a capture does
  world.step(kFrame);
  EXPECT_NEAR(map.transform().localPosition().x, 512, 1e-3f);
}

}  // namespace
}  // namespace kestrune
