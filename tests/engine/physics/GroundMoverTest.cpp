// Ground movers: bodies that fall as dynamic bodies, land, and then walk on the ground by their
// velocity, kept out of walls, kinematic props and one another without the library's solver.
#include <cmath>

#include <gtest/gtest.h>

#include "ShapeBuilders.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine::physics {
namespace {

using shapes::at;
using shapes::box;

constexpr float kStep = 0.02f;
constexpr int kRobot = 8;
constexpr int kTriggers = 12;

// A world with a ground slab whose top is y = 0 and the layers of a battle: robots meet the
// ground layer, each other and the trigger layer.
struct Arena {
  PhysicsWorld world;
  Arena() {
    world.setCollides(kRobot, 0, true);
    world.setCollides(kRobot, kRobot, true);
    world.setCollides(kTriggers, kRobot, true);
    world.setCollides(kTriggers, 0, false);
    world.createShape(box({100, 1, 100}), 0, at({0, -1, 0}));
  }
  // A 2 x 2 x 2 robot body whose origin is at its feet, dropped from `height`.
  BodyId robot(glm::vec2 xz, float height = 0.0f, float mass = 200.0f) {
    BodyDesc d;
    d.pose.position = {xz.x, height, xz.y};
    d.mass = mass;
    d.freezeRotation = glm::bvec3(true);
    d.groundMover = true;
    const BodyId body = world.createBody(d);
    world.createShape(box({1, 1, 1}, kRobot), body, at({0, 1, 0}));
    return body;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.step(kStep);
  }
  glm::vec3 where(BodyId body) const { return world.bodyPose(body).position; }
};

TEST(GroundMover, FallsLikeADynamicBodyThenStandsOnTheGroundAtRest) {
  Arena a;
  const BodyId body = a.robot({0, 0}, 7.0f);
  a.steps(10);
  EXPECT_FALSE(a.world.isLanded(body));
  EXPECT_LT(a.where(body).y, 7.0f);
  a.steps(100);
  ASSERT_TRUE(a.world.isLanded(body));
  EXPECT_NEAR(a.where(body).y, 0.0f, 1e-4f);
  EXPECT_EQ(a.world.velocity(body), glm::vec3(0.0f));
  EXPECT_FALSE(a.world.isKinematic(body));  // its settings say dynamic; only the library is told otherwise
}

TEST(GroundMover, WalksByItsHorizontalVelocityAtItsHeight) {
  Arena a;
  const BodyId body = a.robot({0, 0});
  a.steps(2);
  ASSERT_TRUE(a.world.isLanded(body));
  for (int i = 0; i < 50; ++i) {
    a.world.setVelocity(body, {4.0f, 0.0f, -2.0f});
    a.world.step(kStep);
  }
  EXPECT_NEAR(a.where(body).x, 4.0f, 1e-3f);
  EXPECT_NEAR(a.where(body).z, -2.0f, 1e-3f);
  EXPECT_NEAR(a.where(body).y, 0.0f, 1e-4f);
  EXPECT_EQ(a.world.velocity(body), glm::vec3(4.0f, 0.0f, -2.0f));
}

// A mover walking at a wall stops with its footprint against it, whatever the wall's turn; it
// never ends up inside or beyond. Walking at a slant it slides along, unless friction holds it
// (the slide is less than a quarter of the push against the wall).
struct WallCase {
  const char* name;
  float yaw;        // of the wall, degrees
  glm::vec2 walk;   // velocity, units per second
  float stopAtX;    // the mover's x where it must stand after the walk (the wall's face - radius)
  float slideZ;     // where it must be along the wall afterwards
};

class WallStop : public testing::TestWithParam<WallCase> {};

TEST_P(WallStop, StopsAtTheFaceAndSlidesAlongIt) {
  const WallCase& c = GetParam();
  Arena a;
  // A wall 2 thick, 40 long, 4 high, its centre at x = 10 (its face at x = 9).
  a.world.createShape(box({1, 2, 20}), 0, at({10, 2, 0}, c.yaw));
  const BodyId body = a.robot({0, 0});
  a.steps(2);
  for (int i = 0; i < 300; ++i) {
    a.world.setVelocity(body, {c.walk.x, 0.0f, c.walk.y});
    a.world.step(kStep);
  }
  EXPECT_NEAR(a.where(body).x, c.stopAtX, 0.02f);
  EXPECT_NEAR(a.where(body).z, c.slideZ, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Walls, WallStop,
                         testing::Values(WallCase{"straight", 0.0f, {5.0f, 0.0f}, 8.0f, 0.0f},
                                         // 1.6 s to reach the wall, then 4.4 s sliding at 3 - 1.25
                                         WallCase{"slanted", 0.0f, {5.0f, 3.0f}, 8.0f, 4.8f + 4.4f * 1.75f},
                                         // friction holds it where it met the wall
                                         WallCase{"steep", 0.0f, {5.0f, 1.0f}, 8.0f, 1.6f},
                                         WallCase{"fast", 0.0f, {40.0f, 0.0f}, 8.0f, 0.0f},
                                         WallCase{"turnedHalfRound", 180.0f, {5.0f, 0.0f}, 8.0f, 0.0f}),
                         [](const testing::TestParamInfo<WallCase>& info) { return std::string(info.param.name); });

TEST(GroundMover, MoversPushEachOtherApartTheLighterFurther) {
  Arena a;
  const BodyId heavy = a.robot({0, 0}, 0.0f, 300.0f);
  const BodyId light = a.robot({3, 0}, 0.0f, 100.0f);
  a.steps(2);
  for (int i = 0; i < 100; ++i) {
    a.world.setVelocity(heavy, {2.0f, 0.0f, 0.0f});
    a.world.step(kStep);
  }
  const float gap = a.where(light).x - a.where(heavy).x;
  EXPECT_GE(gap, 2.0f - 1e-3f);                  // footprints of radius 1 never overlap
  EXPECT_GT(a.where(light).x, 3.5f);             // the walker pushed the other one along
  EXPECT_LT(a.where(heavy).x, 4.0f);             // and was slowed by it
  EXPECT_NEAR(a.where(light).z, 0.0f, 1e-4f);
}

TEST(GroundMover, KinematicPropsBlockLikeWalls) {
  Arena a;
  BodyDesc prop;
  prop.pose = at({5, 0, 0}, 45.0f);
  prop.isKinematic = true;
  const BodyId crate = a.world.createBody(prop);
  a.world.createShape(box({1, 1, 1}), crate, at({0, 1, 0}));
  const BodyId body = a.robot({0, 0});
  a.steps(2);
  for (int i = 0; i < 200; ++i) {
    a.world.setVelocity(body, {3.0f, 0.0f, 0.0f});
    a.world.step(kStep);
  }
  // The crate's corner points at the mover: it stands a radius off the corner at x = 5 - sqrt 2,
  // or has slid past it to one side.
  const glm::vec3 p = a.where(body);
  const float toCorner = glm::length(glm::vec2(p.x - (5.0f - std::sqrt(2.0f)), p.z));
  EXPECT_TRUE(toCorner >= 1.0f - 0.02f || std::abs(p.z) > 1.0f) << p.x << ", " << p.z;
  EXPECT_LT(p.x, 5.0f);
}

TEST(GroundMover, TriggersStillSeeALandedMover) {
  Arena a;
  const ShapeId volume = a.world.createShape(
      [] {
        ShapeDesc d;
        d.type = ShapeType::sphere;
        d.radius = 3.0f;
        d.layer = kTriggers;
        d.isTrigger = true;
        return d;
      }(),
      0, at({10, 0, 0}));
  const BodyId body = a.robot({0, 0});
  a.steps(2);
  ASSERT_TRUE(a.world.isLanded(body));
  bool began = false;
  for (int i = 0; i < 100 && !began; ++i) {
    a.world.setVelocity(body, {5.0f, 0.0f, 0.0f});
    a.world.step(kStep);
    for (const PairEvent& e : a.world.events()) began = began || (e.a == volume && e.phase == Phase::begin);
  }
  EXPECT_TRUE(began);
}

TEST(GroundMover, PushesDynamicBodiesOutOfItsWay) {
  Arena a;
  const BodyId ball = a.world.createBody([] {
    BodyDesc d;
    d.pose.position = {3, 0.5f, 0};
    d.mass = 1.0f;
    return d;
  }());
  a.world.createShape(box({0.5f, 0.5f, 0.5f}), ball, at({0, 0, 0}));
  const BodyId body = a.robot({0, 0});
  a.steps(30);
  for (int i = 0; i < 60; ++i) {
    a.world.setVelocity(body, {3.0f, 0.0f, 0.0f});
    a.world.step(kStep);
  }
  EXPECT_GT(a.world.bodyPose(ball).position.x, a.where(body).x + 1.0f);
}

TEST(GroundMover, FallsAgainWhenItsGroundEndsOrItIsThrownUp) {
  Arena a;
  // A table 3 high: a mover dropped on it stands on it, and walks off its edge.
  a.world.createShape(box({3, 1.5f, 3}), 0, at({20, 1.5f, 0}));
  const BodyId onTable = a.robot({20, 0}, 5.0f);
  const BodyId thrown = a.robot({-20, 0});
  a.steps(60);
  ASSERT_TRUE(a.world.isLanded(onTable));
  EXPECT_NEAR(a.where(onTable).y, 3.0f, 1e-4f);
  a.world.setVelocity(thrown, {0.0f, 5.0f, 0.0f});
  EXPECT_FALSE(a.world.isLanded(thrown));
  for (int i = 0; i < 100; ++i) {
    a.world.setVelocity(onTable, {4.0f, a.world.velocity(onTable).y, 0.0f});
    a.world.step(kStep);
  }
  EXPECT_GT(a.where(onTable).x, 23.0f);
  EXPECT_TRUE(a.world.isLanded(onTable));
  EXPECT_NEAR(a.where(onTable).y, 0.0f, 1e-4f);
  EXPECT_TRUE(a.world.isLanded(thrown));
  EXPECT_NEAR(a.where(thrown).y, 0.0f, 1e-4f);
}

TEST(GroundMover, AKinematicMoverIsMovedByCodeOnly) {
  Arena a;
  const BodyId body = a.robot({0, 0});
  a.steps(2);
  ASSERT_TRUE(a.world.isLanded(body));
  a.world.setKinematic(body, true);
  EXPECT_FALSE(a.world.isLanded(body));
  a.world.setVelocity(body, {5.0f, 0.0f, 0.0f});
  a.steps(20);
  EXPECT_EQ(a.where(body), glm::vec3(0.0f));
  a.world.setKinematic(body, false);
  a.steps(2);
  EXPECT_TRUE(a.world.isLanded(body));
}

}  // namespace
}  // namespace engine::physics

namespace engine::physics {
namespace {

// The movers list the solids again whenever one comes, goes or moves: a wall put up in front of a
// walking mover, and a crate moved into its way, stop it as well as those there from the start.
TEST(GroundMover, SolidsMadeOrMovedWhileItWalksBlockToo) {
  Arena a;
  BodyDesc prop;
  prop.pose = at({-30, 0, 0});
  prop.isKinematic = true;
  const BodyId crate = a.world.createBody(prop);
  a.world.createShape(box({1, 1, 5}), crate, at({0, 1, 0}));
  const BodyId east = a.robot({0, 0});
  const BodyId west = a.robot({0, 20});
  auto walk = [&](int steps) {
    for (int i = 0; i < steps; ++i) {
      a.world.setVelocity(east, {5.0f, 0.0f, 0.0f});
      a.world.setVelocity(west, {-5.0f, 0.0f, 0.0f});
      a.world.step(kStep);
    }
  };
  walk(20);
  const ShapeId wall = a.world.createShape(box({1, 2, 5}), 0, at({10, 2, 0}));
  a.world.setBodyPose(crate, at({-10, 0, 20}));
  walk(100);
  EXPECT_NEAR(a.where(east).x, 8.0f, 0.02f);
  EXPECT_NEAR(a.where(west).x, -8.0f, 0.02f);
  // Gone again, the way is free.
  a.world.destroyShape(wall);
  walk(50);
  EXPECT_NEAR(a.where(east).x, 13.0f, 0.02f);
}

}  // namespace
}  // namespace engine::physics
