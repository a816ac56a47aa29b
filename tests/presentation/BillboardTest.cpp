// Facing the main camera, and keeping a child's rotation while its parent turns.
#include <gtest/gtest.h>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraView.h"
#include "presentation/BEBillboard3D.h"
#include "presentation/freezChildRotation.h"
#include "presentation/mybilbord.h"

namespace kestrune {
namespace {

constexpr float kFrame = 0.02f;
using engine::math::angle;

// The world is declared first because the camera entity is created from it, and members are
// initialised in declaration order.
struct BillboardFixture : ::testing::Test {
  engine::World world;
  engine::Entity& cameraObject = world.createEntity("camera");
  BillboardFixture() {
    cameraObject.setTag("MainCamera");
    cameraObject.add<engine::Camera>();
    cameraObject.transform().setRotation(engine::CameraView::isometricRotation());
    cameraObject.transform().setPosition({76, 28, 26});
  }
  // The object's forward should point from the camera toward it.
  float offFacing(const engine::Entity& e) {
    // The object must not sit exactly at the camera's position, where the direction has no length
    // to normalise.
    const glm::vec3 away = glm::normalize(e.transform().position() - cameraObject.transform().position());
    return engine::math::angle(e.transform().forward(), away);
  }
};

TEST_F(BillboardFixture, CopyModeKeepsExactlyTheCameraRotationAsTheObjectMoves) {
  engine::Entity& bar = world.createEntity("bar");
  bar.add<BEBillboard3D>();
  for (int i = 0; i < 5; ++i) {
    // Moves from (100, 0, 50) to (180, 0, 10), which changes the direction from the camera a good
    // deal. Turning toward the camera would therefore miss the exact rotation expected below.
    bar.transform().setPosition({100.0f + 20 * i, 0, 50.0f - 10 * i});
    world.step(kFrame);
    EXPECT_LT(angle(bar.transform().rotation(), cameraObject.transform().rotation()), 1e-3f);
  }
}

TEST_F(BillboardFixture, PositionModeTurnsItsBackToTheCameraAsItCrossesTheView) {
  engine::Entity& bar = world.createEntity("bar");
  bar.add<BEBillboard3D>().UsePosition = true;
  bar.transform().setPosition({90, 0, 50});
  world.step(kFrame);
  const glm::quat left = bar.transform().rotation();
  EXPECT_LT(offFacing(bar), 0.01f);
  bar.transform().setPosition({110, 0, 30});
  world.step(kFrame);
  EXPECT_LT(offFacing(bar), 0.01f);
  // Seen from the camera at (76, 28, 26), the two places lie along (14, -28, 24) and (34, -28, 4),
  // about 39 degrees apart. A copied camera rotation would give 0.
  EXPECT_GT(angle(left, bar.transform().rotation()), 5.0f);
  // Below 90 degrees the object's up still has a positive y part, so it is not upside down.
  EXPECT_LT(engine::math::angle(bar.transform().up(), glm::vec3(0, 1, 0)), 90.0f) << "world up stays up";
}

TEST_F(BillboardFixture, OnceModeFacesWhenEnabledAndNotAfterTheCameraMoves) {
  engine::Entity& flash = world.createEntity("flash");
  flash.add<mybilbord>();
  world.step(kFrame);
  // A copy by value, so it keeps the old rotation once the camera turns.
  const glm::quat first = cameraObject.transform().rotation();
  EXPECT_LT(angle(flash.transform().rotation(), first), 1e-3f);
  cameraObject.transform().setEulerAngles({60, 10, 0});
  world.steps(3, kFrame);
  EXPECT_LT(angle(flash.transform().rotation(), first), 1e-3f) << "does not follow";
  flash.setActive(false);
  flash.setActive(true);  // taken from the pool again
  // No step runs after switching back on, so enabling itself has to do the facing. A pooled object
  // is thus right before its next frame.
  EXPECT_LT(angle(flash.transform().rotation(), cameraObject.transform().rotation()), 1e-3f);
}

TEST_F(BillboardFixture, WithoutAMainCameraNothingTurns) {
  // The Camera component stays in place; losing the tag is enough for there to be no main camera.
  cameraObject.setTag("Untagged");
  engine::Entity& bar = world.createEntity("bar");
  bar.add<BEBillboard3D>();
  bar.add<mybilbord>();
  world.steps(2, kFrame);
  // The quaternion takes w first, so this is the identity, the rotation a new entity starts with.
  EXPECT_LT(angle(bar.transform().rotation(), glm::quat(1, 0, 0, 0)), 1e-3f);
}

TEST(freezChildRotation, ChildKeepsItsWorldRotationWhileTheRobotTurnsAndMoves) {
  engine::World world;
  engine::Entity& robot = world.createEntity("robot");
  engine::Entity& tag = robot.createChild("tag");
  tag.transform().setLocalPosition({0, 3, 0});
  // Set before the component is added and before the first step, so that this is the rotation it
  // finds and keeps.
  tag.transform().setRotation(engine::math::euler(30, 45, 0));
  tag.add<freezChildRotation>();
  world.step(kFrame);
  for (int i = 1; i <= 5; ++i) {
    robot.transform().setEulerAngles({0, 40.0f * i, 0});
    robot.transform().setPosition({float(i), 0, 0});
    world.step(kFrame);
    EXPECT_LT(angle(tag.transform().rotation(), engine::math::euler(30, 45, 0)), 1e-3f);
    // The tag sits straight above the robot, on the axis it turns about, so the turn adds nothing
    // to x and the robot's own i remains.
    EXPECT_NEAR(tag.transform().position().x, float(i), 1e-4f) << "it still moves with the robot";
  }
}

}  // namespace
}  // namespace kestrune
