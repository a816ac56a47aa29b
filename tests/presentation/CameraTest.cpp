// The camera follower and its opening zoom, and the two-camera toggle.
#include <gtest/gtest.h>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "presentation/camerachange.h"
#include "presentation/flowplayer.h"

namespace kestrune {
namespace {

// The zoom runs at 30 degrees a second, which makes half a degree in a frame of this length.
constexpr float kFrame = 1.0f / 60.0f;

struct CameraFixture : ::testing::Test {
  engine::World world;
  engine::Entity& cameraObject = world.createEntity("camera");
  engine::Camera& camera = cameraObject.add<engine::Camera>();
  flowplayer& follower = cameraObject.add<flowplayer>();
  engine::Entity& robot = world.createEntity("robot");

  CameraFixture() {
    camera.fieldOfView = 55;  // what the scene gives; the zoom replaces it
    follower.offset = {-24, 28, -24};
    follower.doZoom = true;
    robot.transform().setPosition({100, 0, 50});
  }
};

TEST_F(CameraFixture, BeforeAnyPlayerRobotTheCameraNeitherMovesNorZooms) {
  cameraObject.transform().setPosition({1, 2, 3});
  world.steps(30, kFrame);
  EXPECT_EQ(cameraObject.transform().position(), glm::vec3(1, 2, 3));
  // The scene's 55 is already gone although no robot was ever set.
  EXPECT_FLOAT_EQ(camera.fieldOfView, flowplayer::kZoomStart) << "only the start value is set";
}

TEST_F(CameraFixture, ZoomWidensHalfADegreeAFrameAtSixtyFpsAndStopsAtForty) {
  follower.player = robot;
  float previous = flowplayer::kZoomStart;
  int frames = 0;
  // The limit of 200 makes a zoom that never finishes fail the count below instead of hanging the
  // test.
  while (!follower.zoomDone() && frames < 200) {
    world.step(kFrame);
    ++frames;
    ASSERT_LE(camera.fieldOfView, flowplayer::kZoomEnd);
    // The last step is left out, since it may be cut short at the end value.
    if (!follower.zoomDone()) {
      EXPECT_NEAR(camera.fieldOfView - previous, 0.5f, 1e-3f) << "frame " << frames;
    }
    previous = camera.fieldOfView;
  }
  // From 20 to 40 degrees at 0.5 a frame takes 40 frames.
  EXPECT_EQ(frames, 40) << "about two thirds of a second";
  EXPECT_FLOAT_EQ(camera.fieldOfView, 40.0f);
  // 33 lies below the end value, so a zoom still at work would widen it again.
  camera.fieldOfView = 33;  // done means never changed again
  world.steps(5, kFrame);
  EXPECT_FLOAT_EQ(camera.fieldOfView, 33.0f);
}

TEST_F(CameraFixture, OneLongFrameNeverCarriesTheViewPastForty) {
  follower.player = robot;
  world.steps(39, kFrame);  // 39.5°
  // 39.5 + 3 would give 42.5, which has to be cut to 40.
  world.step(0.1f);         // would add 3°
  EXPECT_FLOAT_EQ(camera.fieldOfView, 40.0f);
  EXPECT_TRUE(follower.zoomDone());
}

TEST_F(CameraFixture, WithoutDoZoomTheSceneFieldOfViewStays) {
  // Switched off before the first step, because the start value is set while stepping and would
  // replace the 55.
  follower.doZoom = false;
  follower.player = robot;
  world.steps(10, kFrame);
  EXPECT_FLOAT_EQ(camera.fieldOfView, 55.0f);
}

TEST_F(CameraFixture, FollowsAtTheOffsetJumpsToANewRobotAndStaysWhenItIsGone) {
  follower.player = robot;
  world.step(kFrame);
  // Robot (100, 0, 50) plus offset (-24, 28, -24).
  EXPECT_EQ(cameraObject.transform().position(), glm::vec3(76, 28, 26));
  engine::Entity& captured = world.createEntity("captured");
  captured.transform().setPosition({10, 0, 10});
  follower.player = captured;
  world.step(kFrame);
  // (10, 0, 10) plus the same offset, reached in a single step.
  EXPECT_EQ(cameraObject.transform().position(), glm::vec3(-14, 28, -14)) << "no smoothing";
  world.destroy(captured);
  // One step passes before the field of view is sampled, so the destruction has taken effect.
  world.step(kFrame);
  // Two followed frames bring the zoom to about 21 degrees, far from 40. An unchanged value
  // therefore means paused, not finished.
  const float fov = camera.fieldOfView;
  world.steps(3, kFrame);
  EXPECT_EQ(cameraObject.transform().position(), glm::vec3(-14, 28, -14));
  EXPECT_FLOAT_EQ(camera.fieldOfView, fov) << "no zoom without a robot to follow";
}

TEST(camerachange, PressingTwiceRestoresTheFirstCameraAndBothOffTurnsTheFirstOn) {
  engine::World world;
  camerachange& toggle = world.createEntity("button").add<camerachange>();
  engine::Entity& first = world.createEntity("first");
  engine::Entity& second = world.createEntity("second");
  second.setActive(false);
  toggle.camera1 = first;
  toggle.camera2 = second;
  toggle.onCameraChange();
  EXPECT_FALSE(first.activeSelf());
  EXPECT_TRUE(second.activeSelf());
  toggle.onCameraChange();
  EXPECT_TRUE(first.activeSelf());
  EXPECT_FALSE(second.activeSelf());

  // Now both cameras are off, and a plain swap of the two would not be enough to define the
  // result.
  first.setActive(false);
  toggle.onCameraChange();
  EXPECT_TRUE(first.activeSelf());
  EXPECT_FALSE(second.activeSelf());

  // A first camera under an inactive parent counts as off.
  engine::Entity& rig = world.createEntity("rig");
  first.setParent(&rig);
  rig.setActive(false);
  // The first camera's own flag is still true here. A toggle that looked at that flag alone would
  // switch it off and turn the second on; judged by its parents too, it counts as off and stays
  // chosen.
  toggle.onCameraChange();
  EXPECT_TRUE(first.activeSelf());
  EXPECT_FALSE(second.activeSelf());
}

}  // namespace
}  // namespace kestrune
