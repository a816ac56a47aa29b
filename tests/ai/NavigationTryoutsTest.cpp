// The movement try-outs: an agent that follows a goal and shows what blocks its view, and a body
// pushed straight at a target.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "ai/agentController.h"
#include "ai/testlocalavoid.h"
#include "engine/core/Entity.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/util/Log.h"

namespace kestrune {
namespace {

constexpr float kFrame = 0.02f;  // seconds
const engine::Color kStartColour = engine::Color::red();

// The agent walks on a mesh baked from a bare 40 by 40 ground, while the view test works on
// physics colliders. A box added later therefore blocks the view and leaves the path as it was.
// The raw pointers refer to entities and components held by world.
class FollowScene : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& navigation = world.ensureSystem<engine::NavigationSystem>();
    physics = &world.ensureSystem<engine::PhysicsSystem>();
    engine::nav::NavGeometry geometry;
    geometry.addGround(0, 0, 40, 40);
    const engine::Result<void> baked = navigation.bake(geometry);
    ASSERT_TRUE(baked) << baked.error();

    goal = &world.createEntity("goal");
    goal->transform().setPosition({5, 0, 35});
    marker = &world.createEntity("marker");

    walker = &world.createEntity("walker");
    walker->transform().setPosition({5, 0, 5});
    agent = &walker->add<engine::NavAgent>();
    agent->stoppingDistance = 0.3f;  // lets go of the path on arrival
    renderer = &walker->add<engine::MeshRenderer>(engine::PrimitiveMesh::cube,
                                                  engine::Material::create(kStartColour));
    follower = &walker->add<agentController>();
    follower->goal = goal;
    follower->agent = agent;
    follower->debugtrans = marker;
  }

  // A wall across the straight way to the goal that the mesh does not know about.
  engine::Entity& wall(const std::string& tag) {
    engine::Entity& w = world.createEntity("wall");
    w.setTag(tag);
    // Halfway along the walk from z 5 to z 35. A box 6 wide and 1 deep covers x 2 to 8 and z 19.5
    // to 20.5, so the line at x 5 runs through its middle.
    w.transform().setPosition({5, 0, 20});
    w.add<engine::BoxCollider>().setSize({6, 2, 1});
    return w;
  }

  engine::World world;
  engine::PhysicsSystem* physics = nullptr;
  engine::Entity* goal = nullptr;
  engine::Entity* marker = nullptr;
  engine::Entity* walker = nullptr;
  engine::NavAgent* agent = nullptr;
  engine::MeshRenderer* renderer = nullptr;
  agentController* follower = nullptr;
};

TEST_F(FollowScene, StillGoalIsSentOnceAndTheMarkerTracksTheNextCorner) {
  // Capturing starts before the first frame, because that is when the goal is first sent. A
  // capture opened later would miss that message and count 0.
  engine::log::Capture log;
  world.steps(60, kFrame);
  EXPECT_EQ(log.count("set des"), 1u);
  EXPECT_TRUE(engine::math::approximately(follower->lastpos, goal->transform().position()));
  // SetUp does not assign render, so the follower has to find the renderer on its own entity.
  EXPECT_EQ(follower->render.get(), renderer);
  // Sixty frames are 1.2 s, too short for the 30 units to the goal, so the path must still be
  // there. Without it there would be no next corner to compare the marker with.
  ASSERT_TRUE(agent->hasPath());
  EXPECT_LT(glm::length(marker->transform().position() - agent->steeringTarget()), 1e-3f);
  EXPECT_GT(walker->transform().position().z, 6.0f) << "walking to the goal";
  EXPECT_EQ(renderer->materialColor(), kStartColour) << "nothing in the way: colour kept";
}

TEST_F(FollowScene, MovedGoalIsSentOnlyOnceThePathIsDone) {
  engine::log::Capture log;
  world.steps(10, kFrame);
  ASSERT_EQ(log.count("set des"), 1u);
  const glm::vec3 moved{30, 0, 30};
  goal->transform().setPosition(moved);
  int frames = 0;
  // Arrival shows as the agent letting go of its path. The limit of 1500 frames, 30 s of simulated
  // time, turns a walk that never ends into a failed test instead of a hang.
  while (agent->hasPath() && frames < 1500) {
    // Checked before each step, so the step that ends the path is not held to a count of 1: from
    // then on the follower may send the new goal.
    EXPECT_EQ(log.count("set des"), 1u) << "re-sent while the old path was walked";
    world.step(kFrame);
    ++frames;
  }
  ASSERT_LT(frames, 1500) << "never arrived";
  world.steps(2, kFrame);
  EXPECT_EQ(log.count("set des"), 2u);
  EXPECT_TRUE(engine::math::approximately(follower->lastpos, moved));
  EXPECT_TRUE(engine::math::approximately(*agent->destination(), moved));
}

TEST_F(FollowScene, WhatBlocksTheViewSetsTheColour) {
  struct Case {
    const char* tag;
    engine::Color expected;
  };
  for (const Case c : {Case{"Building", {1, 1, 0, 1}}, Case{"Untagged", engine::Color::white()}}) {
    SCOPED_TRACE(c.tag);
    // Back to red before each case, so the colour checked below must have been set in this round
    // and cannot be left over from the wall before.
    renderer->material()->color = kStartColour;
    engine::Entity& blocker = wall(c.tag);
    world.steps(10, kFrame);
    EXPECT_EQ(renderer->materialColor(), c.expected);
    EXPECT_EQ(renderer->sharedMaterial->color, kStartColour) << "only this renderer's own copy is tinted";
    // The frame after the removal lets the old wall go before the next one is put in the same
    // place with another tag.
    world.destroy(blocker);
    world.step(kFrame);
  }
}

// ---- testlocalavoid -----------------------------------------------------------------------

class PushScene : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test compares the velocity to within 0.001, and one frame of falling would already
    // change its y part.
    world.ensureSystem<engine::PhysicsSystem>().setGravity({0, 0, 0});
    mover = &world.createEntity("mover");
    body = &mover->add<engine::RigidBody>();
    mover->add<engine::BoxCollider>().setSize({1, 1, 1});
    target = &world.createEntity("target");
    push = &mover->add<testlocalavoid>();
    push->target = target;
    push->rb = body;
  }

  engine::World world;
  engine::Entity* mover = nullptr;
  engine::RigidBody* body = nullptr;
  engine::Entity* target = nullptr;
  testlocalavoid* push = nullptr;
};

TEST_F(PushScene, PushesStraightAtTheTargetFacingAlongTheGround) {
  struct Case {
    glm::vec3 targetAt;
    glm::vec3 velocity;
    glm::vec3 facing;
  };
  // The push has a fixed speed of 10 whatever the distance. For a target at (0, 20, 20) the
  // direction is (0, 0.7071, 0.7071), which gives 7.071 on both axes.
  const float s = 10.0f / std::sqrt(2.0f);
  const Case cases[] = {
      {{20, 0, 0}, {10, 0, 0}, {1, 0, 0}},
      {{0, 20, 20}, {0, s, s}, {0, 0, 1}},    // climbing: faces along the ground only
      {{-30, 0, -30}, {-s, 0, -s}, {-0.7071f, 0, -0.7071f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.targetAt.x);
    // Each step moves and turns the mover, while the expected values are reckoned from the origin
    // with no rotation, so every case starts from there again.
    mover->transform().setPositionAndRotation({0, 0, 0}, glm::quat(1, 0, 0, 0));
    target->transform().setPosition(c.targetAt);
    world.step(kFrame);
    EXPECT_LT(glm::length(body->velocity() - c.velocity), 1e-3f);
    EXPECT_LT(glm::length(mover->transform().forward() - c.facing), 1e-3f);
  }
}

TEST_F(PushScene, TargetOnTheBodyStopsIt) {
  // Mover and target share one point, so there is no direction to normalise. Dividing by that zero
  // length would spread NaN into velocity, position and rotation, which is why all three are
  // looked at.
  target->transform().setPosition({0, 0, 0});
  mover->transform().setRotation(engine::math::euler(0, 30, 0));
  // Starts in motion so that the stop is visible; a body at rest would pass even if nothing had
  // been written to it.
  body->setVelocity({5, 0, 5});
  world.step(kFrame);
  EXPECT_LT(glm::length(body->velocity()), 1e-6f);
  EXPECT_FALSE(std::isnan(mover->transform().position().x));
  EXPECT_NEAR(engine::math::eulerAngles(mover->transform().rotation()).y, 30.0f, 1e-3f) << "facing kept";
}

}  // namespace
}  // namespace kestrune
