// The physics wrapper on its own: pair events, layers, queries and body settings.
#include "engine/physics/PhysicsWorld.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ShapeBuilders.h"

namespace engine::physics {
namespace {

using shapes::at;
using shapes::box;
using shapes::sphere;

constexpr float kStep = 0.02f;  // seconds, the game's fixed step

// A 100 x 100 ground made of two triangles at y = 0, centred on the origin.
ShapeDesc groundMesh(int layer = 0) {
  ShapeDesc d;
  d.type = ShapeType::mesh;
  d.layer = layer;
  d.vertices = {{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}};
  d.indices = {0, 2, 1, 0, 3, 2};
  return d;
}

BodyDesc kinematicAt(glm::vec3 position) {
  BodyDesc d;
  d.pose.position = position;
  d.isKinematic = true;
  return d;
}

BodyDesc dynamicAt(glm::vec3 position, float mass = 1.0f) {
  BodyDesc d;
  d.pose.position = position;
  d.mass = mass;
  return d;
}

// The events of one step as short text ("begin 1-3"), so a whole sequence reads in one line.
std::vector<std::string> describe(const std::vector<PairEvent>& events) {
  std::vector<std::string> out;
  for (const PairEvent& e : events) {
    const char* phase = e.phase == Phase::begin ? "begin" : e.phase == Phase::stay ? "stay" : "end";
    out.push_back(std::string(phase) + " " + std::to_string(e.a) + "-" + std::to_string(e.b));
  }
  return out;
}

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A kinematic box walks through a static trigger sphere; an action may remove it on the way.
struct TriggerCase {
  const char* name;
  std::vector<float> xPerStep;  // the box's x at each step (the trigger sits at x = 0, radius 2)
  int removeAtStep;             // -1: never; otherwise removed just before this step
  bool removeBody;              // remove the whole body, not just the shape
  std::vector<const char*> expected;  // phase per step, "-" for no event
};

class TriggerSequence : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(TriggerSequence, ReportsOnePhasePerStep) {
  const TriggerCase& c = GetParam();
  PhysicsWorld world;
  const ShapeId trigger = world.createShape(sphere(2.0f, 0, true), 0, at({0, 0, 0}));
  const BodyId body = world.createBody(kinematicAt({c.xPerStep.front(), 0, 0}));
  const ShapeId solid = world.createShape(box({0.5f, 0.5f, 0.5f}), body, Pose{});
  ASSERT_LT(trigger, solid);

  std::vector<std::string> seen;
  for (size_t i = 0; i < c.xPerStep.size(); ++i) {
    if (int(i) == c.removeAtStep) {
      if (c.removeBody) {
        world.destroyShape(solid);
        world.destroyBody(body);
      } else {
        world.destroyShape(solid);
      }
    }
    if (world.hasBody(body)) world.movePosition(body, {c.xPerStep[i], 0, 0});
    world.step(kStep);
    const auto events = describe(world.events());
    ASSERT_LE(events.size(), 1u) << "step " << i;
    seen.push_back(events.empty() ? "-" : events.front().substr(0, events.front().find(' ')));
    if (!events.empty()) {
      EXPECT_EQ(events.front(), seen.back() + " 1-2");
    }
  }
  EXPECT_EQ(seen, std::vector<std::string>(c.expected.begin(), c.expected.end())) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerSequence,
    ::testing::Values(
        TriggerCase{"enter stay leave", {5, 3, 1, 0, 1, 3, 5}, -1, false,
                    {"-", "-", "begin", "stay", "stay", "end", "-"}},
        TriggerCase{"stays while resting inside", {0, 0, 0, 0}, -1, false, {"begin", "stay", "stay", "stay"}},
        TriggerCase{"shape removed while inside", {0, 0, 0, 0}, 2, false, {"begin", "stay", "end", "-"}},
        TriggerCase{"body removed while inside", {0, 0, 0, 0}, 2, true, {"begin", "stay", "end", "-"}},
        TriggerCase{"jumps across in one step", {5, -5, -5}, -1, false, {"-", "-", "-"}}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& ch : name) if (ch == ' ') ch = '_';
      return name;
    });

TEST(PhysicsWorld, TriggerOnABodyNeverReportsThatBodysShapes) {
  PhysicsWorld world;
  const BodyId robot = world.createBody(kinematicAt({0, 0, 0}));
  const ShapeId hull = world.createShape(box({1, 1, 1}), robot, Pose{});
  const ShapeId range = world.createShape(sphere(10.0f, 0, true), robot, Pose{});
  world.step(kStep);
  EXPECT_THAT(describe(world.events()), IsEmpty());

  const BodyId other = world.createBody(kinematicAt({5, 0, 0}));
  const ShapeId otherHull = world.createShape(box({1, 1, 1}), other, Pose{});
  world.step(kStep);
  // The other robot's hull is inside our range and our hull is inside its... nothing: it has no trigger.
  EXPECT_THAT(describe(world.events()),
              ElementsAre("begin " + std::to_string(range) + "-" + std::to_string(otherHull)));
  (void)hull;
}

TEST(PhysicsWorld, TriggerFollowsItsBody) {
  PhysicsWorld world;
  const ShapeId target = world.createShape(box({0.5f, 0.5f, 0.5f}), 0, at({20, 0, 0}));
  const BodyId robot = world.createBody(kinematicAt({0, 0, 0}));
  world.createShape(box({1, 1, 1}), robot, Pose{});
  const ShapeId range = world.createShape(sphere(3.0f, 0, true), robot, at({0, 0, 0}));
  world.step(kStep);
  EXPECT_THAT(world.events(), IsEmpty());
  world.setBodyPose(robot, at({18, 0, 0}));
  world.step(kStep);
  EXPECT_THAT(describe(world.events()),
              ElementsAre("begin " + std::to_string(target) + "-" + std::to_string(range)));
}

TEST(PhysicsWorld, TriggersMeetMeshesAndOtherTriggers) {
  PhysicsWorld world;
  const ShapeId ground = world.createShape(groundMesh(), 0, Pose{});
  const ShapeId item = world.createShape(sphere(1.0f, 0, true), 0, at({10, 1, 0}));
  const BodyId robot = world.createBody(kinematicAt({0, 3, 0}));
  const ShapeId collector = world.createShape(sphere(2.0f, 0, true), robot, Pose{});
  world.step(kStep);
  EXPECT_THAT(world.events(), IsEmpty()) << "hovering 1 above the ground, far from the item";
  world.setBodyPose(robot, at({0, 1.5f, 0}));
  world.step(kStep);
  EXPECT_THAT(describe(world.events()),
              ElementsAre("begin " + std::to_string(ground) + "-" + std::to_string(collector)));
  world.setBodyPose(robot, at({8.5f, 3.5f, 0}));
  world.step(kStep);
  EXPECT_THAT(describe(world.events()),
              ElementsAre("end " + std::to_string(ground) + "-" + std::to_string(collector),
                          "begin " + std::to_string(item) + "-" + std::to_string(collector)));
}

TEST(PhysicsWorld, LayerMatrixFiltersTriggerPairsAndContacts) {
  PhysicsWorld world;
  constexpr int kRobots = 8;
  constexpr int kTurrets = 9;
  constexpr int kBullets = 10;
  world.setCollides(kTurrets, kTurrets, false);
  world.setCollides(kTurrets, kBullets, false);
  const ShapeId rangeA = world.createShape(sphere(5.0f, kTurrets, true), 0, at({0, 0, 0}));
  world.createShape(sphere(5.0f, kTurrets, true), 0, at({1, 0, 0}));  // another turret's range
  const BodyId robot = world.createBody(kinematicAt({0, 0, 0}));
  const ShapeId hull = world.createShape(box({1, 1, 1}, kRobots), robot, Pose{});
  const BodyId bullet = world.createBody(kinematicAt({0.5f, 0, 0}));
  world.createShape(box({0.1f, 0.1f, 0.1f}, kBullets), bullet, Pose{});
  world.step(kStep);
  // Ranges see the robot only; the two static ranges never pair with each other (both static).
  ASSERT_EQ(world.events().size(), 2u);
  EXPECT_EQ(world.events()[0].a, rangeA);
  EXPECT_EQ(world.events()[0].b, hull);
  EXPECT_EQ(world.events()[1].b, hull);
  // Bullet against the robot is two kinematic solids: no pair. Bullet against ranges: filtered.
  EXPECT_EQ(world.overlappingPairCount(), 2);

  // Turning the robot layer off for turrets ends both pairs in the next step.
  world.setCollides(kTurrets, kRobots, false);
  world.step(kStep);
  ASSERT_EQ(world.events().size(), 2u);
  EXPECT_EQ(world.events()[0].phase, Phase::end);
  EXPECT_EQ(world.events()[1].phase, Phase::end);
  EXPECT_EQ(world.overlappingPairCount(), 0);
}

TEST(PhysicsWorld, ShapeLayerChangeEndsAndStartsPairs) {
  PhysicsWorld world;
  world.setCollides(3, 4, false);
  const ShapeId trigger = world.createShape(sphere(2.0f, 3, true), 0, at({0, 0, 0}));
  const BodyId piece = world.createBody(kinematicAt({0, 0, 0}));
  const ShapeId pieceShape = world.createShape(sphere(0.2f, 4), piece, Pose{});
  world.step(kStep);
  EXPECT_THAT(world.events(), IsEmpty());
  world.setShapeLayer(pieceShape, 5);
  world.step(kStep);
  EXPECT_THAT(describe(world.events()),
              ElementsAre("begin " + std::to_string(trigger) + "-" + std::to_string(pieceShape)));
  world.setShapeLayer(pieceShape, 4);
  world.step(kStep);
  EXPECT_THAT(describe(world.events()),
              ElementsAre("end " + std::to_string(trigger) + "-" + std::to_string(pieceShape)));
}

TEST(PhysicsWorld, ResizedTriggerKeepsItsPairs) {
  PhysicsWorld world;
  const ShapeId zone = world.createShape(sphere(10.0f, 0, true), 0, at({0, 0, 0}));
  const BodyId robot = world.createBody(kinematicAt({6, 0, 0}));
  const ShapeId hull = world.createShape(box({0.5f, 0.5f, 0.5f}), robot, Pose{});
  world.step(kStep);
  ASSERT_THAT(describe(world.events()), ElementsAre("begin 1-" + std::to_string(hull)));
  world.setShapeGeometry(zone, sphere(8.0f, 0, true));  // still covers x = 6
  world.step(kStep);
  EXPECT_THAT(describe(world.events()), ElementsAre("stay 1-" + std::to_string(hull)));
  world.setShapeGeometry(zone, sphere(4.0f, 0, true));  // the zone shrank past the robot
  world.step(kStep);
  EXPECT_THAT(describe(world.events()), ElementsAre("end 1-" + std::to_string(hull)));
}

// The step leaves static shapes' bounds alone: a static shape that is moved or grown must be
// met (by pairs and by queries) where it is now, not where it was first put.
TEST(PhysicsWorld, StaticShapesAreMetWhereTheyWereLastMovedOrGrown) {
  PhysicsWorld world;
  const ShapeId zone = world.createShape(sphere(2.0f, 0, true), 0, at({0, 0, 0}));
  const ShapeId wall = world.createShape(box({0.5f, 0.5f, 0.5f}), 0, at({0, 0, 30}));
  const BodyId robot = world.createBody(kinematicAt({6, 0, 0}));
  const ShapeId hull = world.createShape(box({0.5f, 0.5f, 0.5f}), robot, Pose{});
  const std::string pair = std::to_string(zone) + "-" + std::to_string(hull);
  for (int i = 0; i < 3; ++i) world.step(kStep);  // long enough for the bounds to settle
  EXPECT_THAT(describe(world.events()), IsEmpty());
  world.setShapeGeometry(zone, sphere(8.0f, 0, true));  // grown over the robot at x = 6
  world.step(kStep);
  EXPECT_THAT(describe(world.events()), ElementsAre("begin " + pair));
  world.setShapePose(zone, at({30, 0, 0}));  // moved away from it
  world.step(kStep);
  EXPECT_THAT(describe(world.events()), ElementsAre("end " + pair));
  EXPECT_THAT(world.overlapSphere({30, 0, 7}, 0.5f, ~0u, true), ElementsAre(zone));

  world.setShapePose(wall, at({60, 0, 0}));
  EXPECT_THAT(world.overlapSphere({0, 0, 30}, 1.0f, ~0u, true), IsEmpty());
  EXPECT_THAT(world.overlapSphere({60, 0, 0}, 1.0f, ~0u, true), ElementsAre(wall));
  const auto hit = world.raycast({60, 10, 0}, {0, -1, 0}, 20.0f, ~0u, false);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->shape, wall);
}

// A sphere turning about its centre on a body (a turret's range) keeps its pairs and still
// follows the body when that moves.
TEST(PhysicsWorld, TurningSphereTriggerKeepsItsPairsAndFollowsItsBody) {
  PhysicsWorld world;
  const BodyId turret = world.createBody(kinematicAt({0, 0, 0}));
  const ShapeId range = world.createShape(sphere(5.0f, 0, true), turret, at({0, 1, 0}));
  const ShapeId target = world.createShape(box({0.5f, 0.5f, 0.5f}), 0, at({4, 1, 0}));
  const std::string pair = std::to_string(range) + "-" + std::to_string(target);
  world.step(kStep);
  EXPECT_THAT(describe(world.events()), ElementsAre("begin " + pair));
  for (int i = 1; i <= 3; ++i) {
    world.setShapePose(range, Pose{{0, 1, 0}, glm::angleAxis(0.3f * float(i), glm::vec3(0, 1, 0))});
    world.step(kStep);
    EXPECT_THAT(describe(world.events()), ElementsAre("stay " + pair));
  }
  world.movePosition(turret, {20, 0, 0});
  world.step(kStep);
  EXPECT_THAT(describe(world.events()), ElementsAre("end " + pair));
  world.setShapePose(range, Pose{{-16, 1, 0}, glm::quat(1, 0, 0, 0)});  // moved back over the target
  world.step(kStep);
  EXPECT_THAT(describe(world.events()), ElementsAre("begin " + pair));
}

// Small movements, far below the room the broadphase keeps around moving objects, must still
// begin and end a pair in exactly the step where the shapes start and stop overlapping.
struct CreepCase {
  const char* name;
  enum Mover { triggerOnBody, boxOnBody, shrinkingTrigger } mover;
};

class CreepingOverlap : public ::testing::TestWithParam<CreepCase> {};

TEST_P(CreepingOverlap, BeginsAndEndsInTheStepOfTheTouch) {
  const CreepCase& c = GetParam();
  // A sphere of radius r centred at x = s and a unit box centred at x = 5 overlap while
  // 4.5 - s <= r: the gap closes and opens by 0.07 per step, so no step lands on the boundary.
  constexpr float kCreep = 0.07f;
  constexpr int kSteps = 80;
  auto sphereX = [&](int step) {  // out to 2.8 and back
    const int turn = kSteps / 2;
    return kCreep * float(step <= turn ? step : 2 * turn - step);
  };
  auto radius = [&](int step) { return c.mover == CreepCase::shrinkingTrigger ? 4.8f - kCreep * float(step) : 2.0f; };

  PhysicsWorld world;
  ShapeId trigger = 0;
  ShapeId target = 0;
  BodyId mover = 0;
  switch (c.mover) {
    case CreepCase::triggerOnBody:
      target = world.createShape(box({0.5f, 0.5f, 0.5f}), 0, at({5, 0, 0}));
      mover = world.createBody(kinematicAt({0, 0, 0}));
      trigger = world.createShape(sphere(2.0f, 0, true), mover, Pose{});
      break;
    case CreepCase::boxOnBody:
      // The box moves instead: the sphere stands still at x = 0 and the box comes to x = 5 - s.
      trigger = world.createShape(sphere(2.0f, 0, true), 0, at({0, 0, 0}));
      mover = world.createBody(kinematicAt({5, 0, 0}));
      target = world.createShape(box({0.5f, 0.5f, 0.5f}), mover, Pose{});
      break;
    case CreepCase::shrinkingTrigger:
      trigger = world.createShape(sphere(radius(0), 0, true), 0, at({0, 0, 0}));
      mover = world.createBody(kinematicAt({5, 0, 0}));
      target = world.createShape(box({0.5f, 0.5f, 0.5f}), mover, Pose{});
      break;
  }
  const std::string pair = std::to_string(std::min(trigger, target)) + "-" + std::to_string(std::max(trigger, target));

  bool wasInside = false;
  for (int i = 0; i < kSteps; ++i) {
    const float s = c.mover == CreepCase::shrinkingTrigger ? 0.0f : sphereX(i);
    if (c.mover == CreepCase::triggerOnBody) world.movePosition(mover, {s, 0, 0});
    if (c.mover == CreepCase::boxOnBody) world.movePosition(mover, {5 - s, 0, 0});
    if (c.mover == CreepCase::shrinkingTrigger) world.setShapeGeometry(trigger, sphere(radius(i), 0, true));
    world.step(kStep);
    const bool inside = 4.5f - s <= radius(i);
    std::vector<std::string> expected;
    if (inside || wasInside) expected.push_back((inside ? (wasInside ? "stay " : "begin ") : "end ") + pair);
    ASSERT_EQ(describe(world.events()), expected) << c.name << ", step " << i << ", x " << s << ", r " << radius(i);
    wasInside = inside;
  }
}

INSTANTIATE_TEST_SUITE_P(Physics, CreepingOverlap,
                         ::testing::Values(CreepCase{"trigger_on_a_moving_body", CreepCase::triggerOnBody},
                                           CreepCase{"box_on_a_moving_body", CreepCase::boxOnBody},
                                           CreepCase{"shrinking_static_trigger", CreepCase::shrinkingTrigger}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsWorld, DynamicBodyLandsOnMeshGroundWithContacts) {
  PhysicsWorld world;
  const ShapeId ground = world.createShape(groundMesh(), 0, Pose{});
  const BodyId crate = world.createBody(dynamicAt({0, 2, 0}));
  const ShapeId crateShape = world.createShape(box({0.5f, 0.5f, 0.5f}), crate, Pose{});
  std::vector<Phase> phases;
  PairEvent last;
  for (int i = 0; i < 150; ++i) {
    world.step(kStep);
    for (const PairEvent& e : world.events()) {
      ASSERT_FALSE(e.trigger);
      ASSERT_EQ(e.a, ground);
      ASSERT_EQ(e.b, crateShape);
      phases.push_back(e.phase);
      last = e;
    }
  }
  ASSERT_FALSE(phases.empty());
  EXPECT_EQ(phases.front(), Phase::begin);
  EXPECT_EQ(phases.back(), Phase::stay);
  EXPECT_EQ(std::count(phases.begin(), phases.end(), Phase::end), 0) << "resting contact flickered";
  EXPECT_NEAR(world.bodyPose(crate).position.y, 0.5f, 0.05f);
  // Normal on the ground (a) points from the crate (b) toward the ground: down.
  EXPECT_NEAR(last.normalOnA.y, -1.0f, 1e-3f);
  EXPECT_NEAR(last.point.y, 0.0f, 0.05f);
}

TEST(PhysicsWorld, ContactsEndWhenTheBodyLeavesAndWhenItIsRemoved) {
  PhysicsWorld world;
  world.setGravity({0, 0, 0});
  const ShapeId wall = world.createShape(box({1, 5, 5}), 0, at({0, 0, 0}));
  const BodyId ball = world.createBody(dynamicAt({1.45f, 0, 0}));
  const ShapeId ballShape = world.createShape(sphere(0.5f), ball, Pose{});
  world.step(kStep);
  EXPECT_THAT(describe(world.events()), ElementsAre("begin 1-2"));
  world.setBodyPose(ball, at({5, 0, 0}));
  world.setVelocity(ball, {0, 0, 0});
  world.step(kStep);
  EXPECT_THAT(describe(world.events()), ElementsAre("end 1-2"));
  world.setBodyPose(ball, at({1.45f, 0, 0}));
  world.step(kStep);
  EXPECT_THAT(describe(world.events()), ElementsAre("begin 1-2"));
  world.destroyBody(ball);  // the shape stays, static now: static against static never touches
  world.step(kStep);
  EXPECT_THAT(describe(world.events()), ElementsAre("end 1-2"));
  (void)wall;
  (void)ballShape;
}

TEST(PhysicsWorld, PendingEndsCanBeTakenForImmediateDelivery) {
  PhysicsWorld world;
  const ShapeId trigger = world.createShape(sphere(2.0f, 0, true), 0, at({0, 0, 0}));
  const BodyId body = world.createBody(kinematicAt({0, 0, 0}));
  const ShapeId solid = world.createShape(box({0.5f, 0.5f, 0.5f}), body, Pose{});
  world.step(kStep);
  world.destroyShape(solid);
  const auto taken = world.takePendingEnds(solid);
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].phase, Phase::end);
  EXPECT_EQ(taken[0].a, trigger);
  world.step(kStep);
  EXPECT_THAT(world.events(), IsEmpty()) << "an end taken out is not delivered twice";
}

TEST(PhysicsWorld, OverlapSphereFiltersByMaskAndTriggersAndSortsById) {
  PhysicsWorld world;
  const ShapeId far = world.createShape(box({0.5f, 0.5f, 0.5f}, 1), 0, at({20, 0, 0}));
  const ShapeId near2 = world.createShape(box({0.5f, 0.5f, 0.5f}, 2), 0, at({-2, 0, 0}));
  const BodyId robot = world.createBody(kinematicAt({2, 0, 0}));
  const ShapeId hull = world.createShape(box({0.5f, 0.5f, 0.5f}, 1), robot, Pose{});
  const ShapeId item = world.createShape(sphere(1.0f, 1, true), 0, at({0, 0, 3}));
  world.step(kStep);

  const uint32_t all = ~0u;
  EXPECT_THAT(world.overlapSphere({0, 0, 0}, 3.0f, all, true), ElementsAre(near2, hull, item));
  EXPECT_THAT(world.overlapSphere({0, 0, 0}, 3.0f, all, false), ElementsAre(near2, hull));
  EXPECT_THAT(world.overlapSphere({0, 0, 0}, 3.0f, 1u << 1, true), ElementsAre(hull, item));
  EXPECT_THAT(world.overlapSphere({0, 0, 0}, 3.0f, 1u << 2, true), ElementsAre(near2));
  EXPECT_THAT(world.overlapSphere({0, 0, 0}, 1.0f, all, true), IsEmpty());
  EXPECT_THAT(world.overlapSphere({0, 0, 0}, 30.0f, all, false), ElementsAre(far, near2, hull));

  // A teleport shows in the next query without a step.
  world.setBodyPose(robot, at({40, 0, 0}));
  EXPECT_THAT(world.overlapSphere({0, 0, 0}, 3.0f, all, false), ElementsAre(near2));
}

TEST(PhysicsWorld, RaycastFindsTheFirstAcceptedShape) {
  PhysicsWorld world;
  const ShapeId ground = world.createShape(groundMesh(0), 0, Pose{});
  const ShapeId trigger = world.createShape(sphere(1.0f, 3, true), 0, at({0, 5, 0}));
  const ShapeId crate = world.createShape(box({1, 1, 1}, 2), 0, at({0, 1, 0}));

  auto hit = world.raycast({0, 10, 0}, {0, -1, 0}, 100.0f, ~0u, false);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->shape, crate);
  EXPECT_NEAR(hit->distance, 8.0f, 1e-3f);
  EXPECT_NEAR(hit->point.y, 2.0f, 1e-3f);
  EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);

  hit = world.raycast({0, 10, 0}, {0, -1, 0}, 100.0f, ~0u, true);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->shape, trigger);
  EXPECT_NEAR(hit->distance, 4.0f, 1e-3f);

  hit = world.raycast({0, 10, 0}, {0, -1, 0}, 100.0f, ~0u & ~(1u << 2), false);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->shape, ground);
  EXPECT_NEAR(hit->distance, 10.0f, 1e-3f);
  EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);

  EXPECT_FALSE(world.raycast({0, 10, 0}, {0, -1, 0}, 5.0f, 1u << 0, false)) << "ground is beyond reach";
  EXPECT_FALSE(world.raycast({0, 10, 0}, {0, 1, 0}, 100.0f, ~0u, true));
  EXPECT_FALSE(world.raycast({0, 10, 0}, {0, 0, 0}, 100.0f, ~0u, true)) << "no direction";
}

// A 0.1 x 0.1 x 0.3 box (a bullet) swept along +z at height 1 past a row of shapes.
TEST(PhysicsWorld, SweptBoxMeetsEveryAcceptedShapeOnItsWayNearestFirst) {
  PhysicsWorld world;
  const glm::vec3 half{0.1f, 0.1f, 0.3f};
  const glm::quat along(1, 0, 0, 0);
  const ShapeId ground = world.createShape(groundMesh(0), 0, Pose{});
  const ShapeId trigger = world.createShape(sphere(1.0f, 0, true), 0, at({0, 1, 3}));
  const BodyId robot = world.createBody(kinematicAt({0, 0, 6}));
  const ShapeId hull = world.createShape(box({0.5f, 1, 0.5f}, 8), robot, at({0, 1, 0}));
  const ShapeId wall = world.createShape(box({2, 2, 0.5f}, 0), 0, at({0, 2, 10}));
  const ShapeId aside = world.createShape(box({0.5f, 0.5f, 0.5f}, 0), 0, at({0.55f, 1, 8}));  // grazed by the box's side
  (void)trigger;
  world.step(kStep);
  std::vector<RayHit> hits;

  world.sweepBox(half, along, {0, 1, 0}, {0, 1, 20}, ~0u, hits);
  ASSERT_EQ(hits.size(), 3u) << "triggers and the ground below are not met";
  EXPECT_EQ(hits[0].shape, hull);
  EXPECT_NEAR(hits[0].distance, 6 - 0.5f - 0.3f, 0.02f) << "the box's front meets the hull's back";
  EXPECT_NEAR(hits[0].point.z, 5.5f, 0.02f);
  EXPECT_NEAR(hits[0].normal.z, -1.0f, 1e-3f);
  EXPECT_EQ(hits[1].shape, aside);
  EXPECT_EQ(hits[2].shape, wall);
  EXPECT_NEAR(hits[2].distance, 10 - 0.5f - 0.3f, 0.02f);

  world.sweepBox(half, along, {0, 1, 0}, {0, 1, 20}, 1u << 0, hits);
  ASSERT_EQ(hits.size(), 2u) << "the robot's layer is masked off";
  EXPECT_EQ(hits[0].shape, aside);

  world.sweepBox(half, along, {0, 1, 0}, {0, 1, 5}, ~0u, hits);
  EXPECT_TRUE(hits.empty()) << "stops short of the hull";

  // Turned a quarter about y, the long box grazes what it passes sideways.
  world.sweepBox(half, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)), {0, 1, 0}, {0, 1, 9}, 1u << 0, hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].shape, aside);

  // Down onto the ground mesh.
  world.sweepBox(half, along, {0, 3, 2}, {0, -1, 2}, 1u << 0, hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].shape, ground);
  EXPECT_NEAR(hits[0].distance, 2.9f, 0.02f);

  // Starting inside the hull, moving on through it or out of it: met at once either way.
  for (float toZ : {7.0f, 20.0f, -3.0f}) {
    world.sweepBox(half, along, {0, 1, 6}, {0, 1, toZ}, 1u << 8, hits);
    ASSERT_EQ(hits.size(), 1u) << "to z " << toZ;
    EXPECT_EQ(hits[0].shape, hull);
    EXPECT_NEAR(hits[0].distance, 0.0f, 1e-3f);
  }
  // A parked body is seen by no query.
  world.parkBody(robot);
  world.sweepBox(half, along, {0, 1, 0}, {0, 1, 20}, 1u << 8, hits);
  EXPECT_TRUE(hits.empty());
}

// The swept box looks for its candidates in a list of the solid objects kept beside the
// library's trees: it must follow every way an object comes, goes or moves, also after objects
// have rested long enough to settle in the library's tree of resting ones.
TEST(PhysicsWorld, SweptBoxFollowsObjectsThatCameWentOrMoved) {
  PhysicsWorld world;
  const glm::vec3 half{0.1f, 0.1f, 0.3f};
  const glm::quat along(1, 0, 0, 0);
  std::vector<RayHit> hits;
  // The solid shapes met sweeping along +z at height 1 in the lane x, from z = 0 to 20.
  auto met = [&](float x, float y = 1.0f) {
    world.sweepBox(half, along, {x, y, 0}, {x, y, 20}, ~0u, hits);
    std::vector<ShapeId> shapes;
    for (const RayHit& hit : hits) shapes.push_back(hit.shape);
    return shapes;
  };
  auto robotAt = [&](glm::vec3 position, ShapeId& hull) {
    const BodyId body = world.createBody(kinematicAt(position));
    hull = world.createShape(box({0.5f, 1, 0.5f}, 1), body, at({0, 1, 0}));
    return body;
  };
  ShapeId hullA = 0, hullB = 0, hullC = 0;
  const BodyId a = robotAt({0, 0, 5}, hullA);
  const BodyId b = robotAt({0, 0, 10}, hullB);
  BodyId c = robotAt({0, 0, 15}, hullC);
  const ShapeId sensor = world.createShape(box({0.5f, 0.5f, 0.5f}, 0, true), 0, at({0, 1, 8}));
  for (int i = 0; i < 10; ++i) world.step(kStep);
  ASSERT_THAT(met(0), ElementsAre(hullA, hullB, hullC));

  // The first one made goes: the last one takes its place in the list.
  world.destroyShape(hullA);
  world.destroyBody(a);
  EXPECT_THAT(met(0), ElementsAre(hullB, hullC));

  world.setBodyPose(b, at({3, 0, 10}));
  EXPECT_THAT(met(0), ElementsAre(hullC));
  EXPECT_THAT(met(3), ElementsAre(hullB));

  // A trigger that turns solid is met; back to a trigger it is not.
  world.setShapeGeometry(sensor, box({0.5f, 0.5f, 0.5f}, 0, false));
  EXPECT_THAT(met(0), ElementsAre(sensor, hullC));
  world.setShapeGeometry(sensor, box({0.5f, 0.5f, 0.5f}, 0, true));
  EXPECT_THAT(met(0), ElementsAre(hullC));

  world.parkBody(c);
  EXPECT_THAT(met(0), IsEmpty());
  c = world.unparkBody(c, kinematicAt({6, 0, 15}));
  ASSERT_NE(c, 0u);
  EXPECT_THAT(met(0), IsEmpty());
  EXPECT_THAT(met(6), ElementsAre(hullC));

  // A static shape moved, and one made after the others had settled.
  const ShapeId crate = world.createShape(box({0.5f, 0.5f, 0.5f}, 0), 0, at({9, 1, 4}));
  EXPECT_THAT(met(9), ElementsAre(crate));
  world.setShapePose(crate, at({12, 1, 4}));
  EXPECT_THAT(met(9), IsEmpty());
  EXPECT_THAT(met(12), ElementsAre(crate));

  // A falling body is met where the steps took it, not where it was made.
  const BodyId falling = world.createBody(dynamicAt({15, 6, 10}));
  const ShapeId rock = world.createShape(box({0.5f, 0.5f, 0.5f}, 0), falling, Pose{});
  for (int i = 0; i < 40; ++i) world.step(kStep);
  const float y = world.bodyPose(falling).position.y;
  ASSERT_LT(y, 4.0f);
  EXPECT_THAT(met(15, 6), IsEmpty());
  EXPECT_THAT(met(15, y), ElementsAre(rock));
  // The others, at rest all along, are still met.
  EXPECT_THAT(met(3), ElementsAre(hullB));
  EXPECT_THAT(met(6), ElementsAre(hullC));
}

// A box turned 45 degrees about y reaches out to its corners, beyond where it reached unturned: a
// swept box through a corner meets it, one that passes just outside does not; static or on a body.
TEST(PhysicsWorld, SweptBoxMeetsTurnedShapesAtTheirCorners) {
  PhysicsWorld world;
  const glm::vec3 half{0.1f, 0.1f, 0.3f};
  const glm::quat along(1, 0, 0, 0);
  const glm::quat turned = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
  const ShapeId wall = world.createShape(box({1, 1, 1}, 0), 0, Pose{{0, 1, 10}, turned});
  const BodyId robot = world.createBody(kinematicAt({20, 0, 10}));
  world.setBodyPose(robot, Pose{{20, 0, 10}, turned});
  const ShapeId hull = world.createShape(box({1, 1, 1}, 0), robot, at({0, 1, 0}));
  world.step(kStep);
  std::vector<RayHit> hits;
  for (float centre : {0.0f, 20.0f}) {
    const ShapeId expected = centre == 0.0f ? wall : hull;
    // The corner reaches sqrt(2) = 1.414 to the side (and a little more for the rounded margin).
    world.sweepBox(half, along, {centre + 1.25f, 1, 0}, {centre + 1.25f, 1, 20}, ~0u, hits);
    ASSERT_EQ(hits.size(), 1u) << "through the corner of the one at x " << centre;
    EXPECT_EQ(hits[0].shape, expected);
    EXPECT_NEAR(hits[0].distance, 10 - (1.414f - 1.15f) - 0.3f, 0.05f);
    world.sweepBox(half, along, {centre + 1.55f, 1, 0}, {centre + 1.55f, 1, 20}, ~0u, hits);
    EXPECT_TRUE(hits.empty()) << "outside the corner of the one at x " << centre;
    // One long step from far off, backwards, still meets it.
    world.sweepBox(half, along, {centre, 1, 90}, {centre, 1, -90}, ~0u, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].shape, expected);
    EXPECT_NEAR(hits[0].distance, 80 - 1.414f - 0.3f, 0.1f);
  }
}

TEST(PhysicsWorld, CompoundChildrenAreReportedOneByOne) {
  PhysicsWorld world;
  const BodyId robot = world.createBody(kinematicAt({0, 0, 0}));
  const ShapeId left = world.createShape(box({0.5f, 0.5f, 0.5f}, 1), robot, at({-2, 0, 0}));
  const ShapeId right = world.createShape(box({0.5f, 0.5f, 0.5f}, 2), robot, at({2, 0, 0}));
  const ShapeId sensor = world.createShape(sphere(1.0f, 0, true), 0, at({2, 0, 0}));
  world.step(kStep);
  EXPECT_THAT(describe(world.events()),
              ElementsAre("begin " + std::to_string(right) + "-" + std::to_string(sensor)));

  auto hit = world.raycast({-2, 10, 0}, {0, -1, 0}, 100.0f, ~0u, false);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->shape, left);
  // A ray masked off the left child passes it and finds nothing else below.
  EXPECT_FALSE(world.raycast({-2, 10, 0}, {0, -1, 0}, 100.0f, 1u << 2, false));
  EXPECT_THAT(world.overlapSphere({2, 0, 0}, 0.3f, ~0u, false), ElementsAre(right));
  EXPECT_THAT(world.overlapSphere({0, 0, 0}, 3.0f, 1u << 1, false), ElementsAre(left));

  // Moving a child inside its body moves what it reports.
  world.setShapePose(right, at({6, 0, 0}));
  world.step(kStep);
  EXPECT_THAT(describe(world.events()),
              ElementsAre("end " + std::to_string(right) + "-" + std::to_string(sensor)));
}

TEST(PhysicsWorld, CompoundChildLayersDecideWhichChildTouches) {
  PhysicsWorld world;
  world.setCollides(1, 5, false);
  const ShapeId ground = world.createShape(groundMesh(5), 0, Pose{});
  const BodyId body = world.createBody(dynamicAt({0, 3, 0}));
  world.createShape(box({0.5f, 0.5f, 0.5f}, 1), body, at({0, -1.0f, 0}));  // passes through the ground
  const ShapeId upper = world.createShape(box({0.5f, 0.5f, 0.5f}, 2), body, at({0, 0, 0}));
  world.setFreeze(body, {false, false, false}, {true, true, true});
  for (int i = 0; i < 150; ++i) world.step(kStep);
  // The body rests on its upper child; the lower one hangs below the ground.
  EXPECT_NEAR(world.bodyPose(body).position.y, 0.5f, 0.05f);
  bool upperTouches = false;
  for (const PairEvent& e : world.events()) {
    EXPECT_EQ(e.a, ground);
    upperTouches = upperTouches || e.b == upper;
  }
  EXPECT_TRUE(upperTouches);
}

TEST(PhysicsWorld, KinematicMovesApplyAtTheNextStep) {
  PhysicsWorld world;
  const BodyId body = world.createBody(kinematicAt({0, 0, 0}));
  world.createShape(box({0.5f, 0.5f, 0.5f}), body, Pose{});
  world.movePosition(body, {1, 0, 0});
  world.moveRotation(body, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  EXPECT_EQ(world.bodyPose(body).position, glm::vec3(0, 0, 0)) << "not before the step";
  world.step(kStep);
  EXPECT_NEAR(world.bodyPose(body).position.x, 1.0f, 1e-5f);
  EXPECT_NEAR(glm::angle(world.bodyPose(body).rotation), glm::radians(90.0f), 1e-4f);
  EXPECT_NEAR(world.velocity(body).x, 1.0f / kStep, 1e-2f);  // what it pushes dynamic bodies with
  world.step(kStep);
  EXPECT_NEAR(world.bodyPose(body).position.x, 1.0f, 1e-5f) << "kinematic bodies ignore gravity";
  EXPECT_NEAR(world.velocity(body).x, 0.0f, 1e-3f);
}

TEST(PhysicsWorld, MovingKinematicBodyPushesDynamicOne) {
  PhysicsWorld world;
  world.setGravity({0, 0, 0});
  const BodyId pusher = world.createBody(kinematicAt({0, 0, 0}));
  world.createShape(box({0.5f, 0.5f, 0.5f}), pusher, Pose{});
  const BodyId ball = world.createBody(dynamicAt({1.6f, 0, 0}));
  world.createShape(sphere(0.5f), ball, Pose{});
  for (int i = 1; i <= 25; ++i) {
    world.movePosition(pusher, {0.1f * i, 0, 0});
    world.step(kStep);
  }
  EXPECT_GT(world.bodyPose(ball).position.x, 2.9f);
}

TEST(PhysicsWorld, MovePositionOnADynamicBodyTeleportsIt) {
  PhysicsWorld world;
  const BodyId bullet = world.createBody(dynamicAt({0, 5, 0}, 0.1f));
  world.createShape(box({0.05f, 0.05f, 0.2f}), bullet, Pose{});
  for (int i = 1; i <= 10; ++i) {
    world.movePosition(bullet, {0, 5, 1.0f * i});
    world.step(kStep);
    world.setVelocity(bullet, {0, 0, 0});
  }
  const Pose p = world.bodyPose(bullet);
  EXPECT_NEAR(p.position.z, 10.0f, 1e-4f);
  EXPECT_NEAR(p.position.y, 5.0f, 0.01f) << "gravity of one step only";
}

TEST(PhysicsWorld, AxisLocksHoldAgainstGravityForcesAndTorques) {
  PhysicsWorld world;
  const BodyId body = world.createBody(dynamicAt({0, 5, 0}));
  world.createShape(box({0.5f, 0.5f, 0.5f}), body, Pose{});
  world.setFreeze(body, {false, true, false}, {true, false, true});
  world.addForce(body, {10, 10, 0}, ForceMode::velocityChange);
  world.addTorque(body, {5, 5, 5}, ForceMode::velocityChange);
  for (int i = 0; i < 50; ++i) world.step(kStep);
  const Pose p = world.bodyPose(body);
  EXPECT_NEAR(p.position.y, 5.0f, 1e-4f);
  EXPECT_NEAR(p.position.x, 10.0f, 0.05f);
  const glm::vec3 spin = world.angularVelocity(body);
  EXPECT_FLOAT_EQ(spin.x, 0.0f);
  EXPECT_FLOAT_EQ(spin.z, 0.0f);
  EXPECT_GT(std::abs(spin.y), 1.0f);
  // Only yaw changed: the body's up stays up.
  EXPECT_NEAR((p.rotation * glm::vec3(0, 1, 0)).y, 1.0f, 1e-4f);
}

TEST(PhysicsWorld, GravityCanBeSwitchedOffPerBody) {
  PhysicsWorld world;
  const BodyId floating = world.createBody(dynamicAt({0, 5, 0}));
  world.createShape(sphere(0.5f), floating, Pose{});
  const BodyId falling = world.createBody(dynamicAt({5, 5, 0}));
  world.createShape(sphere(0.5f), falling, Pose{});
  world.setUseGravity(floating, false);
  for (int i = 0; i < 25; ++i) world.step(kStep);
  EXPECT_FLOAT_EQ(world.bodyPose(floating).position.y, 5.0f);
  EXPECT_NEAR(world.bodyPose(falling).position.y, 5.0f - 0.5f * 9.81f * 0.25f, 0.05f);  // half a second of free fall
}

TEST(PhysicsWorld, KinematicSwitchStopsAndRestartsTheBody) {
  PhysicsWorld world;
  const BodyId body = world.createBody(dynamicAt({0, 5, 0}));
  world.createShape(sphere(0.5f), body, Pose{});
  for (int i = 0; i < 10; ++i) world.step(kStep);
  world.setKinematic(body, true);
  const float heldAt = world.bodyPose(body).position.y;
  for (int i = 0; i < 10; ++i) world.step(kStep);
  EXPECT_FLOAT_EQ(world.bodyPose(body).position.y, heldAt);
  world.setKinematic(body, false);
  for (int i = 0; i < 10; ++i) world.step(kStep);
  EXPECT_LT(world.bodyPose(body).position.y, heldAt - 0.1f);
}

TEST(PhysicsWorld, SameOperationsGiveTheSameResults) {
  auto run = [] {
    PhysicsWorld world;
    world.createShape(groundMesh(), 0, Pose{});
    world.createShape(sphere(3.0f, 0, true), 0, at({0, 1, 0}));
    std::vector<BodyId> bodies;
    for (int i = 0; i < 12; ++i) {
      const int row = i / 4;  // a 4-wide stack, each body a little higher
      const BodyId b = world.createBody(dynamicAt({float(i % 4) * 0.7f - 1.0f, 2.0f + float(i) * 1.1f, float(row) * 0.6f}));
      world.createShape(i % 2 ? sphere(0.5f) : box({0.4f, 0.4f, 0.4f}), b, Pose{});
      bodies.push_back(b);
    }
    std::vector<std::string> log;
    for (int s = 0; s < 120; ++s) {
      world.step(kStep);
      for (const auto& line : describe(world.events())) log.push_back(std::to_string(s) + " " + line);
    }
    for (BodyId b : bodies) {
      const Pose p = world.bodyPose(b);
      log.push_back(std::to_string(p.position.x) + " " + std::to_string(p.position.y) + " " +
                    std::to_string(p.position.z) + " " + std::to_string(p.rotation.w));
    }
    return log;
  };
  const auto first = run();
  EXPECT_GT(first.size(), 12u);
  EXPECT_EQ(first, run());
}

}  // namespace
}  // namespace engine::physics
