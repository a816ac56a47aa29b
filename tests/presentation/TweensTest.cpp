/*
 * Checks timed changes of opacity, scale and activation, both through the per-world facility and
 * on a single tween. A test starts tweens on an entity, steps the world by chosen frame lengths
 * and reads the entity's values back. Every step advances the delay first and then the age, and a
 * tween ends once its age is past its duration, leaving the exact end value. The order of starting
 * matters, since a later tween on the same target overwrites an earlier one within a frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "presentation/Tweens.h"

namespace kestrune {
namespace {

using engine::Entity;
using engine::World;

TEST(TweenEasing, CurvesAtTheirKeyPoints) {
  struct Case {
    TweenEasing easing;
    float t;
    float expected;
  };
  // easeOut is 1 - (1 - t)³, so halfway it is 1 - 0.125 = 0.875. easeOutBack goes above 1 before
  // it returns, which is why no case expects values limited to the range 0 to 1.
  const Case cases[] = {
      {TweenEasing::linear, 0.0f, 0.0f},      {TweenEasing::linear, 0.25f, 0.25f},
      {TweenEasing::linear, 1.0f, 1.0f},      {TweenEasing::easeOut, 0.0f, 0.0f},
      {TweenEasing::easeOut, 0.5f, 0.875f},   {TweenEasing::easeOut, 1.0f, 1.0f},
      {TweenEasing::easeOutBack, 0.0f, 0.0f},  // 1 + 1 × (−2.70158 + 1.70158)
      {TweenEasing::easeOutBack, 0.5f, 1.0876975f},  // 1 + 0.25 × (−1.35079 + 1.70158)
      {TweenEasing::easeOutBack, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "easing " << static_cast<int>(c.easing) << " at " << c.t);
    EXPECT_NEAR(ease(c.easing, c.t), c.expected, 1e-5f);
  }
}

// A world with one UI panel; frames are stepped with exact lengths.
struct TweenFixture : ::testing::Test {
  World world;
  Entity& panel = world.createEntity("panel");
  // Asking for the facility creates it in this world, and from then on the world's steps drive it.
  // The world has to be declared before it.
  Tweens& tweens = Tweens::of(world);
};

TEST_F(TweenFixture, TheFacilityIsMadeOncePerWorld) {
  EXPECT_EQ(&Tweens::of(world), &tweens);
  EXPECT_EQ(world.system<Tweens>(), &tweens);
}

TEST_F(TweenFixture, OpacityWithEaseOutIsAtSevenEighthsHalfwayAndEndsExactly) {
  auto& group = panel.add<engine::ui::CanvasGroup>();
  tweens.alpha(panel, 0.2f, 0, 1).setEasing(TweenEasing::easeOut);
  world.step(0.1f);
  EXPECT_NEAR(group.alpha, 0.875f, 1e-5f);
  world.step(0.1f);  // age 0.2: not past the duration yet
  EXPECT_NEAR(group.alpha, 1.0f, 1e-5f);
  // An age equal to the duration does not end a tween. The value is already there, but the tween
  // is still counted until the next frame.
  EXPECT_EQ(tweens.running(), 1u);
  world.step(0.1f);  // age 0.3 > 0.2: exact end, removed
  EXPECT_EQ(group.alpha, 1.0f);
  EXPECT_EQ(tweens.running(), 0u);
}

TEST_F(TweenFixture, OpacityGoesToTheGroupFirstThenTheImage) {
  auto& image = panel.add<engine::ui::Image>();
  tweens.alpha(panel, 0.5f, 0.2f, 0.4f);
  // A step of length 0 applies the start value without advancing the age, so the expected number
  // is exactly the starting opacity.
  world.step(0);
  EXPECT_NEAR(image.color.a, 0.2f, 1e-6f) << "no group: the image colour's alpha";
  EXPECT_EQ(image.color.r, 1.0f);

  auto& group = panel.add<engine::ui::CanvasGroup>();
  image.color.a = 1;
  // Start and end are equal, so timing plays no part. The first tween is still running and now
  // finds the group too; this one started later, so its 0.6 is what remains, and the image keeps
  // its 1.
  tweens.alpha(panel, 0.5f, 0.6f, 0.6f);
  world.step(0);
  EXPECT_NEAR(group.alpha, 0.6f, 1e-6f);
  EXPECT_EQ(image.color.a, 1.0f) << "a group takes the opacity instead of the image";

  Entity& bare = world.createEntity("bare");
  EXPECT_FALSE(setTweenOpacity(bare, 0.5f)) << "nothing to fade";
}

TEST_F(TweenFixture, OpacityWithoutGroupOrImageFadesTheMeshMaterialsOfThatObjectOnly) {
  const engine::MaterialPtr shared = engine::Material::create({0.2f, 0.4f, 0.6f, 1.0f});
  Entity& crate = world.createEntity("crate");
  // Both renderers on the crate and the one on the other entity share one material. Fading must
  // give the crate its own colour values, for writing to the shared material would fade every
  // object that uses it.
  auto& body = crate.add<engine::MeshRenderer>(engine::PrimitiveMesh::cube, shared);
  auto& lid = crate.add<engine::MeshRenderer>(engine::PrimitiveMesh::cube, shared);
  Entity& other = world.createEntity("other");
  auto& otherMesh = other.add<engine::MeshRenderer>(engine::PrimitiveMesh::cube, shared);
  tweens.alpha(crate, 1.0f, 1.0f, 0.0f);
  world.step(0.5f);
  EXPECT_NEAR(body.materialColor().a, 0.5f, 1e-5f);
  EXPECT_NEAR(lid.materialColor().a, 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(body.materialColor().r, 0.2f) << "only the alpha changes";
  EXPECT_FLOAT_EQ(otherMesh.materialColor().a, 1.0f) << "an object sharing the material keeps it";
  EXPECT_FLOAT_EQ(shared->color.a, 1.0f);
  // The age is now 1.1, past the duration of 1, so the end value is applied exactly.
  world.step(0.6f);
  EXPECT_FLOAT_EQ(body.materialColor().a, 0.0f);
}

TEST_F(TweenFixture, ScaleWithEaseOutBackOvershootsThenSettlesOnOne) {
  tweens.scale(panel, 0.2f, glm::vec3(0.7f), glm::vec3(1.0f)).setEasing(TweenEasing::easeOutBack);
  world.step(0);
  EXPECT_NEAR(panel.transform().localScale().x, 0.7f, 1e-6f) << "the start value applies on the first step";
  float highest = 0;
  int frames = 0;
  // The limit of 100 frames keeps a tween that never ends from hanging the test. Ten frames of
  // 0.02 reach 0.2 without passing it, so the eleventh is the last.
  while (tweens.running() > 0 && frames < 100) {
    world.step(0.02f);
    highest = std::max(highest, panel.transform().localScale().x);
    ++frames;
  }
  // Halfway the curve is at 1.0877, which gives 0.7 + 0.3 x 1.0877, about 1.026. Clamping the
  // eased value to 1 would lose this overshoot.
  EXPECT_GT(highest, 1.0f);
  EXPECT_EQ(panel.transform().localScale(), glm::vec3(1.0f));
  EXPECT_EQ(frames, 11) << "ends on the first frame whose age exceeds 0.2 s";
}

TEST_F(TweenFixture, DelayedDeactivationHappensOnTheFirstFrameAfterTheDelay) {
  tweens.enable(panel, 0.01f, false).setDelay(0.3f);
  world.steps(6, 0.05f);  // 0.30 s of real time: the delay has not gone past yet
  EXPECT_TRUE(panel.activeSelf());
  world.step(0.05f);
  EXPECT_FALSE(panel.activeSelf());
  // The duration of 0.01 is shorter than a frame, so one further step is ample for the tween to be
  // removed.
  world.step(0.05f);
  EXPECT_EQ(tweens.running(), 0u);
}

TEST_F(TweenFixture, AStartAfterADelayCarriesTheTimePastTheDelay) {
  // Binary-exact times, so the delay reaches exactly 0 after two frames.
  tweens.scale(panel, 1.0f, glm::vec3(0), glm::vec3(1)).setDelay(0.25f);
  world.steps(2, 0.125f);
  // The untouched panel has scale 1 while the tween starts from 0, so reading 1 proves that it has
  // not begun.
  EXPECT_EQ(panel.transform().localScale(), glm::vec3(1)) << "a delay at exactly 0 still waits this frame";
  world.step(0.125f);  // delay −0.125: started with age 0.125
  EXPECT_NEAR(panel.transform().localScale().x, 0.125f, 1e-6f);
}

TEST_F(TweenFixture, ActivationSetsItsFlagAtTheStartAndAgainAtTheEnd) {
  // The target is inactive to begin with, yet the tween has to run: the world's facility advances
  // it, not the panel.
  panel.setActive(false);
  tweens.enable(panel, 0.2f, true);
  world.step(0.05f);
  EXPECT_TRUE(panel.activeSelf()) << "first step";
  panel.setActive(false);
  // Switching the panel off by hand in the line above is what makes the second activation visible.
  world.steps(4, 0.05f);  // age 0.25: the end
  EXPECT_TRUE(panel.activeSelf()) << "end";
  EXPECT_EQ(tweens.running(), 0u);
  panel.setActive(false);
  world.step(0.05f);
  EXPECT_FALSE(panel.activeSelf()) << "an ended tween touches nothing";
}

TEST_F(TweenFixture, TwoTweensOnOneTargetBothApply) {
  auto& group = panel.add<engine::ui::CanvasGroup>();
  tweens.scale(panel, 1.0f, glm::vec3(0), glm::vec3(1));
  tweens.alpha(panel, 1.0f, 1, 0);
  tweens.scale(panel, 0.2f, glm::vec3(5), glm::vec3(5));  // started later: applied later each frame
  world.step(0.1f);
  EXPECT_EQ(panel.transform().localScale(), glm::vec3(5));
  EXPECT_NEAR(group.alpha, 0.9f, 1e-5f);
  EXPECT_EQ(tweens.runningOn(panel), 3u);
  world.steps(2, 0.1f);  // age 0.3: the short one ends, applying its end value last
  EXPECT_EQ(panel.transform().localScale(), glm::vec3(5));
  // At age 0.4 the long scale tween gives 0.4 and the opacity 1 - 0.4 = 0.6. Had the short tween
  // replaced the long one, the scale would have stayed at 5.
  world.step(0.1f);  // the first one kept running under it
  EXPECT_NEAR(panel.transform().localScale().x, 0.4f, 1e-5f);
  EXPECT_NEAR(group.alpha, 0.6f, 1e-5f);
  EXPECT_EQ(tweens.runningOn(panel), 2u);
}

TEST_F(TweenFixture, RealTimeTweensRunWhileTheGameIsPaused) {
  world.time().setTimeScale(0);
  Entity& other = world.createEntity("scaled");
  tweens.scale(panel, 0.4f, glm::vec3(0), glm::vec3(1));
  tweens.scale(other, 0.4f, glm::vec3(0), glm::vec3(1)).setRealTime(false);
  world.steps(2, 0.1f);
  EXPECT_NEAR(panel.transform().localScale().x, 0.5f, 1e-5f);
  // The scale is 0 and not the default 1, so the tween did apply its start value; it just gains no
  // age while game time stands still.
  EXPECT_EQ(other.transform().localScale(), glm::vec3(0)) << "a game-time tween stands still";
  world.steps(3, 0.1f);
  EXPECT_EQ(panel.transform().localScale(), glm::vec3(1));
  EXPECT_EQ(tweens.runningOn(panel), 0u);
}

TEST_F(TweenFixture, AFrameLongerThanASecondAdvancesByOneSecond) {
  tweens.scale(panel, 4.0f, glm::vec3(0), glm::vec3(4));
  // The frame counts as 1 s, a quarter of the duration, so the scale is 1. The other 1.5 s are
  // dropped, and the next half second brings it to 1.5.
  world.step(2.5f);
  EXPECT_NEAR(panel.transform().localScale().x, 1.0f, 1e-5f);
  world.step(0.5f);
  EXPECT_NEAR(panel.transform().localScale().x, 1.5f, 1e-5f);
}

TEST(TweenClock, StepsAreWholeMillisecondsAndKeepTheRemainder) {
  World world;
  Entity& target = world.createEntity("t");
  Tween tween(TweenKind::scale, target, 1.0f, glm::vec3(0), glm::vec3(1), 0.0);
  // 0.4 ms frames: no single one makes a millisecond, yet none of the time is lost.
  std::vector<float> steps;
  double now = 0;
  double handedOut = 0;
  for (int i = 0; i < 25; ++i) {
    now += 0.0004;
    // realStep takes the absolute time and returns the step since the last call, rounded to the
    // nearest millisecond. At 0.4 ms it returns 0, at 0.8 ms it returns 1 and is 0.2 ms ahead, and
    // at 1.2 ms it returns 0 again.
    const float step = tween.realStep(now);
    steps.push_back(step);
    handedOut += step;
    EXPECT_NEAR(step * 1000.0f, std::round(step * 1000.0f), 1e-3f) << "frame " << i;
    // Rounding to the nearest millisecond keeps the total within half a millisecond of the real
    // time. Dropping the remainder would let the error grow with every frame.
    EXPECT_LE(std::abs(handedOut - now), 0.0005 + 1e-9) << "frame " << i;
  }
  EXPECT_EQ(steps[0], 0.0f);
  EXPECT_NEAR(steps[1], 0.001f, 1e-7f);  // 0.8 ms rounds up, leaving −0.2 ms
  EXPECT_EQ(steps[2], 0.0f);
  EXPECT_NEAR(handedOut, 0.010, 1e-6);

  EXPECT_NEAR(tween.realStep(now + 3.0), 1.0f, 1e-6f) << "capped at one second";
  EXPECT_NEAR(tween.realStep(now + 3.0 + 0.0021), 0.002f, 1e-6f) << "the excess over the cap is not carried";
}

TEST_F(TweenFixture, ATweenWhoseTargetIsDestroyedEndsQuietly) {
  Entity& doomed = world.createEntity("doomed");
  tweens.scale(doomed, 1.0f, glm::vec3(0), glm::vec3(1));
  tweens.enable(doomed, 0.5f, false).setDelay(0.1f);
  world.step(0.05f);
  // One tween is already running and the other still waits for its delay, so both phases meet a
  // target that no longer exists.
  world.destroy(doomed);
  world.step(0.05f);
  world.steps(20, 0.05f);
  EXPECT_EQ(tweens.running(), 0u);
}

// Starts a tween from inside its own frame callback, as a dialog does when it is shown.
struct Opener : engine::Component {
  bool open = false;
  void onFrame() override {
    if (!open) return;
    // The flag is cleared before the tween starts, so one request makes one tween. If it stayed
    // set, a new tween would begin in every frame and hold the panel at its start value.
    open = false;
    Tweens::of(world()).scale(entity(), 0.2f, glm::vec3(0.7f), glm::vec3(1)).setEasing(TweenEasing::easeOutBack);
  }
};

TEST_F(TweenFixture, ATweenStartedDuringAFrameAppliesItsStartValueInThatFrame) {
  Opener& opener = panel.add<Opener>();
  world.step(0.1f);
  opener.open = true;
  // This frame is longer than the whole tween. Counting its 0.5 s would finish the tween at once,
  // and the panel would jump to 1 without a visible animation.
  world.step(0.5f);  // the time of this frame had passed before the tween existed
  EXPECT_NEAR(panel.transform().localScale().x, 0.7f, 1e-6f);
  world.step(0.1f);
  EXPECT_GT(panel.transform().localScale().x, 0.7f);
}

TEST_F(TweenFixture, CancelEndsTheTweensOfOneTargetOnly) {
  Entity& other = world.createEntity("other");
  tweens.enable(panel, 0.01f, false).setDelay(0.3f);
  tweens.scale(other, 1.0f, glm::vec3(0), glm::vec3(1));
  // The cancelled tween is still waiting for its delay. The ten frames after this cover 0.5 s,
  // well past 0.3, so a surviving tween would have switched the panel off by then.
  tweens.cancel(panel);
  world.steps(10, 0.05f);
  EXPECT_TRUE(panel.activeSelf());
  EXPECT_NEAR(other.transform().localScale().x, 0.5f, 1e-5f);
}

}  // namespace
}  // namespace kestrune
