/*
 * Fills animation controllers from the game's own descriptions or from short JSON texts, then
 * checks the states that result. The first two tests also step a world, because root motion and
 * state changes show only after time has passed. Each fill returns a Result whose error text is
 * printed or searched, so a failure tells its reason.
 */
#include <gtest/gtest.h>

#include <string>

#include "content/AnimationClips.h"
#include "engine/anim/AnimationController.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"

namespace kestrune::content {
namespace {

TEST(AnimationClips, EveryMoveTypeGetsAWalkBlendOnSpeed) {
  engine::World world;
  for (MoveType type : {MoveType::robot, MoveType::spider, MoveType::trak}) {
    SCOPED_TRACE(std::string(animationControllerName(type)));
    // The robots of earlier rounds stay in the world and are stepped too; just the controller made
    // in this round is read.
    engine::Entity& e = world.createEntity("robot");
    auto& anim = e.add<engine::AnimationController>();
    const engine::Result<void> filled = fillAnimationController(anim, type);
    ASSERT_TRUE(filled) << filled.error();
    ASSERT_TRUE(anim.hasFloat("speed"));
    EXPECT_EQ(anim.defaultState(), "move");
    const engine::AnimationState* move = anim.state("move");
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->blendParameter, "speed");
    EXPECT_GT(move->metresPerUnit, 0.0f);
    // Idle at 0: no root motion; at moveSpeed 1 a robot walks metresPerUnit units a second.
    world.step(0.05f);
    EXPECT_EQ(anim.deltaPosition(), glm::vec3(0.0f));
    anim.setFloat("speed", 1.0f);
    world.step(0.05f);
    EXPECT_NEAR(glm::length(anim.deltaPosition()), move->metresPerUnit * 0.05f, 1e-5f);
  }
}

TEST(AnimationClips, TheSceneExitEndsInGone) {
  engine::World world;
  auto& anim = world.createEntity("camera").add<engine::AnimationController>();
  ASSERT_TRUE(fillAnimationController(anim, "sceneExit"));
  anim.play("out");
  // 13 steps of 0.05 s make 0.65 s, the time within which "out" has to give way to "gone".
  world.steps(13, 0.05f);
  EXPECT_EQ(anim.currentState(), "gone");
}

TEST(AnimationClips, MalformedDescriptionsAreRefusedWithAReason) {
  struct Case {
    const char* what;
    const char* json;
    const char* reason;
  };
  const Case cases[] = {
      {"not json", "{", "animations"},
      {"unknown next", R"({"controllers":{"c":{"states":[{"name":"a","loop":false,"next":"b"}]}}})", "\"b\""},
      {"undeclared blend parameter",
       R"({"controllers":{"c":{"states":[{"name":"m","blendParameter":"speed","motions":[{"clip":"i","threshold":0,"length":1}]}]}}})",
       "undeclared"},
      {"zero length", R"({"controllers":{"c":{"states":[{"name":"a","length":0}]}}})", "length"},
      {"unknown default", R"({"controllers":{"c":{"defaultState":"x","states":[{"name":"a"}]}}})", "\"x\""},
      {"unknown controller", R"({"controllers":{"d":{"states":[{"name":"a"}]}}})", "\"c\""},
  };
  engine::World world;
  auto& anim = world.createEntity("e").add<engine::AnimationController>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One controller serves all cases, so a marker state is added before each fill. A refused fill
    // must still drop it: a controller is left without its former states, not with a mix of old
    // and new.
    engine::AnimationState leftOver;
    leftOver.name = "left over";
    anim.addState(leftOver);
    const engine::Result<void> filled = fillAnimationControllerFromText(anim, c.json, "c");
    EXPECT_FALSE(filled);
    EXPECT_NE(filled.error().find(c.reason), std::string::npos) << filled.error();
    EXPECT_FALSE(anim.hasState("left over"));
  }
}

}  // namespace
}  // namespace kestrune::content
