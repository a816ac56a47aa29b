// An id the physics world never handed out, or one destroyed since, is a bug in the caller: the
// entry points stop it where it is made instead of answering zero.
#include <gtest/gtest.h>

#include "engine/physics/PhysicsWorld.h"

namespace engine::physics {
namespace {

#if defined(KESTRUNE_ASSERTS)
TEST(PhysicsWorldDeathTest, AnUnknownBodyOrShapeIdStopsTheCaller) {
  PhysicsWorld world;
  const BodyId body = world.createBody(BodyDesc{});
  const ShapeId shape = world.createShape(ShapeDesc{}, body, Pose{});
  const BodyId gone = world.createBody(BodyDesc{});
  world.destroyBody(gone);

  EXPECT_DEATH((void)world.velocity(body + 100), "unknown body id") << "never handed out";
  EXPECT_DEATH(world.setVelocity(gone, {1, 0, 0}), "unknown body id") << "destroyed";
  EXPECT_DEATH(world.addForce(gone, {0, 1, 0}), "unknown body id");
  EXPECT_DEATH(world.setShapeBody(shape, gone, Pose{}), "unknown body id") << "a shape moved to a body that is gone";
  EXPECT_DEATH(world.setShapeLayer(shape + 100, 3), "unknown shape id");
  // Asking is not a mistake.
  EXPECT_FALSE(world.hasBody(gone));
  EXPECT_FALSE(world.hasShape(shape + 100));
  EXPECT_TRUE(world.hasBody(body));
}
#endif

}  // namespace
}  // namespace engine::physics
