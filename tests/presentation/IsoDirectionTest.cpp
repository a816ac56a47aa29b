// Direction pickers of isometric sprites and the flat-sprite angle under the 45° camera yaw.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/AnimationController.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/render/SpriteRenderer.h"
#include "presentation/IsoAnim.h"
#include "presentation/IsoRotate.h"
#include "presentation/IsoSpawn.h"
#include "presentation/SetIsoAngleFromParent.h"
#include "presentation/UnitChildSprite.h"
#include "presentation/isoDirection.h"

namespace kestrune {
namespace {

constexpr float kFrame = 0.02f;

// Index of a for eight directions, written from the sector table rather than the formula: even
// indices own both ends of their sector (rounding halves to even), odd ones neither.
int expectedEightWay(float a) {
  // The sector bounds are multiples of 22.5, exact in a float, so the comparisons need no
  // tolerance. For k = 0 the range is [-22.5, 22.5], so 22.5 itself gives 0; for k = 1 it is the
  // open range (22.5, 67.5), and 67.5 falls through to k = 2. The argument must lie in [0, 360),
  // because whatever matches no sector ends up as 0.
  for (int k = 0; k < 8; ++k) {
    const float lo = 45.0f * k - 22.5f;
    const float hi = 45.0f * k + 22.5f;
    const bool inside = k % 2 == 0 ? (a >= lo && a <= hi) : (a > lo && a < hi);
    if (inside) return k;
  }
  return 0;  // [337.5, 360) wraps to 0
}

TEST(isoformula, EveryEightWaySectorAndItsBoundaries) {
  // A step of 0.25 has no rounding error in binary, so the sweep lands exactly on 22.5, 67.5 and
  // the other sector edges, where the tie rule decides. A step such as 0.1 would drift and miss
  // them.
  for (float a = 0.0f; a < 360.0f; a += 0.25f) {
    EXPECT_EQ(IsoAnim::isoformula(a, 8), expectedEightWay(a)) << "a = " << a;
    EXPECT_EQ(IsoRotate::isoformula(a, 8), IsoAnim::isoformula(a, 8));
  }
  struct Case {
    float a;
    int n;
    int index;
  };
  // The table pins the edges by hand, independent of the sweep, and adds other direction counts.
  // With 16 directions a sector is 22.5° wide: 350 / 22.5 is about 15.6, which rounds to 16 and
  // wraps to 0, while 340 / 22.5 is about 15.1 and stays at 15.
  for (const Case& c : {Case{22.5f, 8, 0}, Case{67.5f, 8, 2}, Case{112.5f, 8, 2}, Case{157.5f, 8, 4},
                        Case{202.5f, 8, 4}, Case{247.5f, 8, 6}, Case{292.5f, 8, 6}, Case{337.5f, 8, 0},
                        Case{359.9f, 8, 0}, Case{350.0f, 16, 0}, Case{340.0f, 16, 15}, Case{11.0f, 16, 0},
                        Case{33.0f, 16, 2}, Case{179.0f, 1, 0}, Case{100.0f, 4, 1}}) {
    EXPECT_EQ(IsoAnim::isoformula(c.a, c.n), c.index) << c.a << " of " << c.n;
  }
}

TEST(isoformula, YawIsReadRelativeToTheCameraYaw) {
  struct Case {
    float yaw;
    float a;
    int index;
  };
  // The relative angle is the yaw minus the camera's 45°, brought into [0, 360). Yaw 0 gives -45,
  // so 315 and index 7; yaw 30 gives 345, which is nearer to 360 than to 315 and so wraps to index
  // 0.
  for (const Case& c : {Case{45, 0, 0}, Case{90, 45, 1}, Case{0, 315, 7}, Case{30, 345, 0}, Case{225, 180, 4}}) {
    const float a = isoDirection::viewRelativeAngle(c.yaw);
    EXPECT_NEAR(a, c.a, 1e-3f) << "yaw " << c.yaw;
    EXPECT_EQ(IsoAnim::isoformula(a, 8), c.index) << "yaw " << c.yaw;
  }
}

// The world has to stay the first member, since the references below it are bound to objects made
// in it, in declaration order. The heading comes from one entity and the picture sits on another,
// so a test can turn the unit and move the sprite independently.
struct IsoAnimFixture : ::testing::Test {
  engine::World world;
  engine::Entity& unit = world.createEntity("unit");
  engine::Entity& sprite = world.createEntity("sprite");
  engine::AnimationController& controller = sprite.add<engine::AnimationController>();
  IsoAnim& anim = sprite.add<IsoAnim>();
  IsoAnimFixture() {
    // The state names end in the direction index, which is how the tests tell from the
    // controller's current state which direction was picked.
    for (int k = 0; k < 8; ++k) controller.addState({.name = "a" + std::to_string(k), .length = 0.5f});
    anim.angleobject = unit;
    anim.anims = controller;
    anim.animspeed = 1.5f;
  }
};

// Yaw 90 minus the camera's 45° is 45, the middle of sector 1, hence state a1. The position set
// here is the sprite's own, not that of the unit, and that alone makes the speed rise to
// animspeed.
TEST_F(IsoAnimFixture, StateFollowsTheHeadingAndSpeedFollowsMovement) {
  unit.transform().setEulerAngles({0, 90, 0});
  sprite.transform().setPosition({1, 0, 0});
  world.step(kFrame);
  EXPECT_EQ(controller.currentState(), "a1");
  EXPECT_EQ(anim.isoRotation, 1);
  EXPECT_FLOAT_EQ(controller.speed, 1.5f) << "moved from the origin";
  sprite.transform().setPosition({2, 0, 0});
  world.step(kFrame);
  EXPECT_EQ(controller.currentState(), "a1") << "moving without turning keeps the state";
  EXPECT_FLOAT_EQ(controller.speed, 1.5f);
  // The position is left untouched before this step, so there is no difference to the previous
  // frame and the speed drops to 0 at once, without fading out.
  world.step(kFrame);
  EXPECT_FLOAT_EQ(controller.speed, 0.0f) << "standing freezes the picture";
  EXPECT_EQ(controller.currentState(), "a1");
  // The sprite still stands while the unit turns: yaw 0 becomes 315 and the state must change to
  // a7. The choice of direction therefore may not depend on movement.
  unit.transform().setEulerAngles({0, 0, 0});
  world.step(kFrame);
  EXPECT_EQ(controller.currentState(), "a7");
}

TEST(IsoRotate, PicksThePictureOfTheSectorAndBorrowsAnAngleSource) {
  engine::World world;
  engine::Entity& unit = world.createEntity("unit");
  std::vector<engine::SpritePtr> pictures;
  // Each picture is a separate object, so comparing pointers is enough to tell which index was
  // chosen.
  for (int i = 0; i < 8; ++i) pictures.push_back(std::make_shared<engine::Sprite>());
  engine::Entity& body = world.createEntity("body");
  body.add<engine::SpriteRenderer>();
  IsoRotate& own = body.add<IsoRotate>();
  own.animsprites = pictures;
  own.angleobject = unit;
  engine::Entity& shadow = world.createEntity("shadow");
  auto& shadowRenderer = shadow.add<engine::SpriteRenderer>();
  IsoRotate& borrowing = shadow.add<IsoRotate>();
  borrowing.animsprites = pictures;
  // The shadow gets no angleobject of its own; its heading has to come through the other picker.
  // Both must show the same picture in the same frame.
  borrowing.getAngleObject = own;

  for (int k = 0; k < 8; ++k) {
    // The first 45 cancels the camera yaw and the 10 puts the heading off the sector's middle but
    // well inside its 22.5° half-width. For k = 7 the yaw is 370, which leaves 325 after the
    // subtraction, and 325 / 45 is about 7.2, so index 7.
    unit.transform().setEulerAngles({0, 45.0f + 45.0f * k + 10.0f, 0});
    world.step(kFrame);
    EXPECT_EQ(own.isoRotation, k);
    EXPECT_EQ(body.get<engine::SpriteRenderer>()->sprite, pictures[size_t(k)]);
    EXPECT_EQ(shadowRenderer.sprite, pictures[size_t(k)]);
  }
}

TEST(UnitChildSprite, DetachedCopyReadsTheUnitHeadingFollowsItAndGoesWithIt) {
  engine::World world;
  // The children cover the three situations the copy has to cope with: one picker of each kind,
  // and a child with neither. Their order matters, because the checks below fetch them by index.
  engine::Template spriteSet("spriteSet", [](engine::Entity& root) {
    root.createChild("picture").add<IsoRotate>().animsprites.push_back(std::make_shared<engine::Sprite>());
    root.createChild("animated").add<IsoAnim>();
    root.createChild("plain");
  });
  engine::Entity& unit = world.createEntity("unit");
  UnitChildSprite& child = unit.add<UnitChildSprite>();
  child.spritefab = &spriteSet;
  unit.transform().setPosition({3, 0, 4});
  world.step(kFrame);
  ASSERT_TRUE(child.insobject);
  EXPECT_EQ(child.insobject->parent(), nullptr);
  EXPECT_EQ(child.insobject->child(0)->get<IsoRotate>()->angleobject.get(), &unit);
  EXPECT_EQ(child.insobject->child(1)->get<IsoAnim>()->angleobject.get(), &unit);
  EXPECT_EQ(child.insobject->transform().position(), glm::vec3(3, 0, 4));
  unit.transform().setEulerAngles({0, 90, 0});
  unit.transform().setPosition({5, 0, 6});
  world.step(kFrame);
  EXPECT_EQ(child.insobject->transform().position(), glm::vec3(5, 0, 6));
  // The quaternion is written w first, so (1, 0, 0, 0) is no rotation. The unit has turned by 90°
  // at this point, and a copy parented to it or copying its rotation would fail here.
  EXPECT_LT(engine::math::angle(child.insobject->transform().rotation(), glm::quat(1, 0, 0, 0)), 1e-3f)
      << "the copy does not turn with the unit";
  // The handle is taken before the unit is destroyed, because the component reference must not be
  // used once its entity is gone.
  const engine::Ref<engine::Entity> copy = child.insobject;
  world.destroy(unit);
  world.step(kFrame);
  world.step(kFrame);
  EXPECT_FALSE(copy) << "the sprite copy lives exactly as long as the unit";
}

TEST(SetIsoAngleFromParent, LaysTheSpriteAlongTheParentHeadingOnScreen) {
  struct Case {
    float parentYaw;
    float z;
  };
  // The expected z comes from 135 minus the parent yaw, with its tangent halved to match a view
  // tilted by 30° (sin 30° = 0.5). For yaw 50 that is 85°: tan 85° is about 11.43, half is 5.715,
  // and its arctangent is 80.069°. For yaw 0 it is 135°, which lies in the second quadrant and
  // gives 180 - 26.565.
  for (const Case& c : {Case{135, 0}, Case{315, 180}, Case{270, 206.565f}, Case{50, 80.069f}, Case{0, 153.435f}}) {
    engine::World world;
    engine::Entity& parent = world.createEntity("parent");
    parent.transform().setEulerAngles({0, c.parentYaw, 0});
    engine::Entity& flat = parent.createChild("flat");
    // The child is inactive while the component is added, and no frame is stepped afterwards. The
    // rotation therefore has to be in place by the time it has been switched on again.
    flat.setActive(false);
    flat.add<SetIsoAngleFromParent>();
    flat.setActive(true);
    const float off = engine::math::angle(flat.transform().rotation(), engine::math::euler(30, 45, c.z));
    EXPECT_LT(off, 0.05f) << "parent yaw " << c.parentYaw;
  }
  // Direct calls check the quadrants. -135 has a tangent of 1, so the base angle is 26.565, moved
  // into the third quadrant; 300 has a tangent of -1.732, halved to -0.866, which gives -40.893
  // and is reported as a positive angle.
  EXPECT_NEAR(SetIsoAngleFromParent::GetIsoAngle(-135.0f), 180.0f + 26.565f, 1e-2f);
  EXPECT_NEAR(SetIsoAngleFromParent::GetIsoAngle(300.0f), 360.0f - 40.893f, 1e-2f);
}

TEST(IsoSpawn, MuzzleOfTheCurrentDirection) {
  engine::World world;
  engine::Entity& unit = world.createEntity("unit");
  engine::Entity& weapons = unit.createChild("wepons");
  for (int k = 0; k < 8; ++k) {
    engine::Entity& direction = weapons.createChild("dir" + std::to_string(k));
    // The position encodes its own address: x is the direction and y the weapon. The unit stays at
    // the origin, so a returned point such as (5, 0, 0) reads directly as direction 5, weapon 0.
    for (int w = 0; w < 2; ++w) direction.createChild("muzzle").transform().setLocalPosition({float(k), float(w), 0});
  }
  IsoSpawn& spawn = unit.add<IsoSpawn>();
  spawn.wepons = weapons;
  EXPECT_EQ(spawn.getSpawnPoint(1), glm::vec3(0, 1, 0)) << "no picker: direction 0";
  IsoRotate& picker = unit.add<IsoRotate>();
  // The index is written by hand and no frame is stepped, so the picker has no chance to replace
  // it.
  picker.isoRotation = 5;
  spawn.dir2 = picker;
  EXPECT_EQ(spawn.getSpawnPoint(0), glm::vec3(5, 0, 0));
  IsoAnim& anim = unit.add<IsoAnim>();
  anim.isoRotation = 3;
  // dir2 stays set to a picker with index 5, so a result of 3 shows precedence and not just the
  // lack of an alternative.
  spawn.dir1 = anim;
  EXPECT_EQ(spawn.getSpawnPoint(1), glm::vec3(3, 1, 0)) << "dir1 wins";
}

}  // namespace
}  // namespace kestrune
