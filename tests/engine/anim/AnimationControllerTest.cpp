/*
 * Steps a small World with fixed frame times and compares the controller's state, normalised time,
 * root displacement and callback order with values worked out by hand. The fixture gives each
 * TEST_F a fresh entity, controller and "speed" parameter; a test then adds states and either
 * plays one or lets the first step enter the first one added. Probes, recording behaviours and
 * hooks append to a Journal local to the test, so call order is checked by comparing lists of
 * strings. Setters and play() act at once, while time and root motion advance in world.step, so
 * what is set between two steps decides the next displacement.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/AnimationController.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/RootMotionHandler.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/util/Log.h"

namespace engine {
namespace {

using Journal = std::vector<std::string>;

// Leaves blendParameter unset, so the state moves at rootSpeed itself and not at a parameter times
// metresPerUnit. With the default of 0 it plays without displacing anything.
AnimationState clip(std::string name, float length, bool loop, float rootSpeed = 0.0f) {
  AnimationState s;
  s.name = std::move(name);
  s.length = length;
  s.loop = loop;
  s.rootSpeed = rootSpeed;
  return s;
}

// "move": idle (1 s cycle) at speed 0, walk (0.5 s cycle) at speed 1; 4.6 units/s per unit.
AnimationState moveBlend(float metresPerUnit = 4.6f) {
  AnimationState s;
  s.name = "move";
  s.blendParameter = "speed";
  s.metresPerUnit = metresPerUnit;
  // Name, threshold and cycle length of each motion, in rising order of threshold. The state's own
  // length stays unset because its cycle rate is mixed from these.
  s.motions = {{"idle", 0.0f, 1.0f}, {"walk", 1.0f, 0.5f}};
  return s;
}

// Writes its frame callbacks and what it saw of the root motion into a journal.
class MotionProbe : public Component {
 public:
  explicit MotionProbe(Journal& journal) : journal_(journal) {}
  void onFrame() override { journal_.push_back("frame"); }
  void onRootMotion() override {
    journal_.push_back("rootmotion");
    // Needs an AnimationController on the same entity. The displacement is read inside the
    // callback, so the tests see what a component would see at that moment and not just what
    // remains after the step.
    auto* controller = get<AnimationController>();
    seen.push_back(controller->deltaPosition());
  }
  void onAfterFrame() override { journal_.push_back("after"); }
  // One entry per delivery: the size counts the callbacks and back() is the displacement of the
  // latest frame.
  std::vector<glm::vec3> seen;

 private:
  // Borrowed from the test body. That local dies before the fixture's world does, so a callback
  // that runs during teardown must not write here.
  Journal& journal_;
};

// Takes the root motion over, as a movement component writing a body velocity would.
class VelocityHandler : public MotionProbe, public RootMotionHandler {
 public:
  using MotionProbe::MotionProbe;
};

// Marks its entries with "behaviour" so that a journal can tell them from those of plain enter and
// exit hooks on the same state.
class RecordingBehaviour : public AnimationStateBehaviour {
 public:
  explicit RecordingBehaviour(Journal& journal) : journal_(journal) {}
  void onStateEnter(AnimationController&, const AnimationState& state) override {
    journal_.push_back("behaviour enter " + state.name);
  }
  void onStateExit(AnimationController&, const AnimationState& state) override {
    journal_.push_back("behaviour exit " + state.name);
  }

 private:
  Journal& journal_;
};

// Moves the entered state to a chosen normalised time, as a desynchroniser of loops does.
class JumpOnEnter : public AnimationStateBehaviour {
 public:
  explicit JumpOnEnter(float time) : time_(time) {}
  void onStateEnter(AnimationController& controller, const AnimationState&) override {
    // Naming the current state together with a time moves the time without entering the state
    // again; if it did enter again, this callback would trigger itself without end. Layer -1 is
    // accepted here just as layer 0 is elsewhere.
    controller.play(controller.currentState(), -1, time_);
  }

 private:
  float time_;
};

// Switches the controller off when its state is left.
class DisableOnExit : public AnimationStateBehaviour {
 public:
  void onStateExit(AnimationController& controller, const AnimationState&) override {
    // Runs while the switch is still under way, so the controller has to finish entering the next
    // state although it is already disabled.
    controller.setEnabled(false);
  }
};

class AnimationTest : public ::testing::Test {
 protected:
  AnimationTest() : entity(world.createEntity("robot")), anim(entity.add<AnimationController>()) {
    anim.addFloat("speed");
  }
  // Must stay declared first: members are initialised in declaration order, and the two references
  // below point to objects created through this world.
  World world;
  Entity& entity;
  AnimationController& anim;
};

// ---- parameters -------------------------------------------------------------------------------

TEST_F(AnimationTest, DampedParameterFollowsACriticallyDampedCurveAndSettles) {
  struct Case {
    float dampTime, target;
  };
  for (Case c : {Case{0.1f, 1.0f}, Case{0.3f, 2.5f}, Case{0.1f, -0.8f}}) {
    SCOPED_TRACE(c.dampTime);
    // A plain set also clears the damping velocity, so each case starts from rest as the closed
    // formula below assumes.
    anim.setFloat("speed", 0.0f);
    const float dt = 0.02f;
    // Rounded, not truncated: 0.1 / 0.02 may come out just below 5 in floating point and would
    // then lose a step. The cases give 5, 15 and 5 steps.
    const int stepsPerT = static_cast<int>(std::lround(c.dampTime / dt));
    float previous = 0.0f;
    for (int i = 0; i < stepsPerT; ++i) {
      anim.setFloat("speed", c.target, c.dampTime, dt);
      const float v = anim.getFloat("speed");
      // Magnitudes are compared so that the case with the negative target, -0.8, can share both
      // checks.
      EXPECT_GE(std::fabs(v), std::fabs(previous));          // moves monotonically toward the target
      EXPECT_LE(std::fabs(v), std::fabs(c.target) + 1e-6f);  // never past it
      previous = v;
    }
    // From rest, a critically damped spring with omega = 2 / T has covered 1 - 3 e^-2 (59.4 %)
    // of the way after T.
    EXPECT_NEAR(anim.getFloat("speed") / c.target, 1.0f - 3.0f * std::exp(-2.0f), 0.02f);
    // Six times T in all. The exact curve then has (1 + 12) e^-12, about 0.00008 of the way left,
    // well inside the tolerance of 0.002.
    for (int i = 0; i < 5 * stepsPerT; ++i) anim.setFloat("speed", c.target, c.dampTime, dt);
    EXPECT_NEAR(anim.getFloat("speed"), c.target, 2e-3f * std::fabs(c.target));
  }
}

TEST_F(AnimationTest, PlainSetDropsTheDampingVelocityAndZeroStepChangesNothing) {
  // Builds up a velocity toward 1, which the plain set that follows has to discard along with the
  // value.
  for (int i = 0; i < 3; ++i) anim.setFloat("speed", 1.0f, 0.1f, 0.02f);
  anim.setFloat("speed", 0.0f);  // a state change of the robot resets the walk at once
  EXPECT_EQ(anim.getFloat("speed"), 0.0f);
  // Value and target are both 0 here, so a velocity that was kept would be the one thing able to
  // move the result.
  anim.setFloat("speed", 0.0f, 0.1f, 0.02f);  // no left-over velocity pushes it away from 0
  EXPECT_EQ(anim.getFloat("speed"), 0.0f);
  anim.setFloat("speed", 1.0f, 0.1f, 0.0f);  // a paused step
  EXPECT_EQ(anim.getFloat("speed"), 0.0f);
}

TEST_F(AnimationTest, UnknownNamesAreLoggedOnceAndChangeNothing) {
  anim.addState(clip("idle", 1.0f, true));
  anim.play("idle");
  // Starts after the valid setup, so the counts cover just the bad calls. Each unknown name is
  // used several times, with and without a time or damping, and still gives one message.
  log::Capture capture;
  anim.play("dance");
  anim.play("dance");
  anim.play("dance", 0, 0.5f);
  anim.setFloat("jump", 1.0f);
  anim.setFloat("jump", 1.0f, 0.1f, 0.02f);
  EXPECT_EQ(anim.getFloat("jump"), 0.0f);
  // The state exists and only the layer is wrong. Were the layer ignored, the time would jump to
  // 0.5 and the final check of 3 * 0.02 = 0.06 would fail.
  anim.play("idle", 3, 0.5f);  // no such layer
  world.steps(3, 0.02f);
  EXPECT_EQ(anim.currentState(), "idle");
  EXPECT_EQ(capture.count("\"dance\""), 1u);
  EXPECT_EQ(capture.count("\"jump\""), 1u);
  EXPECT_EQ(capture.count("layer"), 1u);
  EXPECT_NEAR(anim.normalizedTime(), 0.06f, 1e-5f);  // the bad play with a time did not move it
}

// ---- time -------------------------------------------------------------------------------------

TEST_F(AnimationTest, NormalisedTimeWrapsForLoopsAndClampsForOneShots) {
  struct Case {
    const char* what;
    bool loop;
    float length, speed;
    int frames;
    float expected;
  };
  // Expected is frames * 0.05 * speed / length, then wrapped or clamped. Backwards: 5 * 0.05 * -1
  // / 1 = -0.25, which wraps to 0.75. One-shot past its end: 1.5, which clamps to 1.
  const Case cases[] = {
      {"loop, one and a half cycles", true, 1.0f, 1.0f, 30, 0.5f},
      {"loop, exactly two cycles", true, 0.5f, 1.0f, 20, 0.0f},
      {"loop at double speed", true, 2.0f, 2.0f, 10, 0.5f},
      {"loop backwards wraps below 0", true, 1.0f, -1.0f, 5, 0.75f},
      {"loop paused by speed 0", true, 1.0f, 0.0f, 10, 0.0f},
      {"one-shot half way", false, 2.0f, 1.0f, 20, 0.5f},
      {"one-shot past its end", false, 1.0f, 1.0f, 30, 1.0f},
      {"one-shot at half speed", false, 1.0f, 0.5f, 20, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the previous case's state so that the new "s" is the one entered, from time 0. The
    // first step both enters it and advances it, so all the frames count.
    anim.clear();
    anim.addState(clip("s", c.length, c.loop));
    anim.speed = c.speed;
    world.steps(c.frames, 0.05f);
    const float t = anim.normalizedTime();
    if (c.loop) {
      EXPECT_GE(t, 0.0f);
      EXPECT_LT(t, 1.0f);
      // Near-whole cycles may land just below 1: compare on the circle.
      const float d = std::fabs(t - c.expected);
      // With t = 0.99999 and 0 expected, d is 0.99999, but the way round through 1 is just 0.00001
      // and that is what counts.
      EXPECT_LT(std::min(d, 1.0f - d), 1e-4f);
    } else {
      EXPECT_NEAR(t, c.expected, 1e-4f);
    }
  }
}

TEST_F(AnimationTest, PlayWithATimeWrapsOrClampsAndPlayingTheCurrentStateKeepsItsTime) {
  anim.addState(clip("loop", 1.0f, true));
  anim.addState(clip("once", 1.0f, false));
  // Two whole cycles are dropped from 2.25, leaving 0.25. The one-shot below keeps no remainder:
  // 3.0 becomes 1.0, its end.
  anim.play("loop", 0, 2.25f);
  EXPECT_EQ(anim.currentState(), "loop");
  EXPECT_FLOAT_EQ(anim.normalizedTime(), 0.25f);
  anim.play("loop");  // already playing: no restart
  EXPECT_FLOAT_EQ(anim.normalizedTime(), 0.25f);
  anim.play("once", -1, 3.0f);
  EXPECT_FLOAT_EQ(anim.normalizedTime(), 1.0f);
  anim.play("loop");  // another state: from its start
  EXPECT_FLOAT_EQ(anim.normalizedTime(), 0.0f);
}

TEST_F(AnimationTest, BlendCycleFollowsTheParameter) {
  struct Case {
    float speed, cyclesPerSecond;
  };
  // idle 1 s at 0, walk 0.5 s at 1: rates 1 and 2 mix linearly, and grow past the last threshold.
  for (Case c : {Case{0.0f, 1.0f}, Case{0.5f, 1.5f}, Case{1.0f, 2.0f}, Case{1.5f, 3.0f}}) {
    SCOPED_TRACE(c.speed);
    anim.clear();
    anim.addFloat("speed", c.speed);
    anim.addState(moveBlend());
    world.steps(4, 0.05f);  // 0.2 s, less than one cycle at every rate here
    // At speed 1.5 the walk's rate of 2 is scaled by 1.5 / 1 to 3, giving 0.6 after 0.2 s.
    // Extending the line from idle to walk would give a rate of 2.5 and a time of 0.5.
    EXPECT_NEAR(anim.normalizedTime(), c.cyclesPerSecond * 0.2f, 1e-4f);
  }
}

TEST_F(AnimationTest, OneShotEntersItsNextStateWhenItEnds) {
  AnimationState out = clip("out", 0.3f, false);
  out.next = "gone";
  anim.addState(out);
  anim.addState(clip("gone", 1.0f, true));
  // 0.25 s, one frame short of the end, which shows that the switch does not come early.
  world.steps(5, 0.05f);
  EXPECT_EQ(anim.currentState(), "out");
  world.step(0.05f);  // reaches 0.3 s
  EXPECT_EQ(anim.currentState(), "gone");
  // The next state is entered within the step that ends the one-shot, and starts at 0 without
  // being advanced by that frame.
  EXPECT_FLOAT_EQ(anim.normalizedTime(), 0.0f);
}

// ---- root motion ------------------------------------------------------------------------------

TEST_F(AnimationTest, RootDisplacementIsSpeedTimesMetresPerUnitTimesFrameTime) {
  struct Case {
    float speed, playback, dt, yaw;
  };
  const Case cases[] = {
      {1.0f, 1.0f, 0.02f, 0.0f}, {0.8f, 1.0f, 0.05f, 0.0f}, {1.0f, 2.0f, 0.02f, 0.0f},
      {1.2f, 1.0f, 0.1f, 90.0f}, {0.0f, 1.0f, 0.05f, 0.0f},
  };
  Journal journal;
  auto& handler = entity.add<VelocityHandler>(journal);
  anim.addState(moveBlend(4.6f));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speed << " " << c.playback << " " << c.dt << " " << c.yaw);
    entity.transform().setEulerAngles({0.0f, c.yaw, 0.0f});
    // Set without damping, so the whole value applies to the very next step.
    anim.setFloat("speed", c.speed);
    anim.speed = c.playback;
    world.step(c.dt);
    // For speed 0.8 over 0.05 s this is 0.8 * 4.6 * 0.05 = 0.184 units. Speed 1.2 lies past the
    // last threshold and still counts in full: 0.552 units in 0.1 s, along +x because of the yaw
    // of 90.
    const glm::vec3 expected = math::forward(math::euler(0.0f, c.yaw, 0.0f)) * (c.speed * 4.6f * c.playback * c.dt);
    ASSERT_FALSE(handler.seen.empty());
    EXPECT_NEAR(glm::distance(handler.seen.back(), expected), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(anim.deltaPosition(), expected), 0.0f, 1e-5f);
  }
  // The handler took the motion: the controller never moved the transform.
  EXPECT_EQ(entity.transform().position(), glm::vec3(0.0f));
}

TEST_F(AnimationTest, WithoutAHandlerTheControllerMovesAndTurnsTheTransform) {
  AnimationState walk = clip("walk", 1.0f, true, 3.0f);
  walk.rootTurnRate = 90.0f;  // degrees per second
  anim.addState(walk);
  world.steps(10, 0.05f);  // half a second: a quarter turn of 45 degrees and a curved path
  EXPECT_NEAR(entity.transform().eulerAngles().y, 45.0f, 1e-3f);
  const glm::vec3 p = entity.transform().position();
  // 1.5 units of arc (3 units/s for 0.5 s) on a circle of radius 3 / (pi / 2): the chord is
  // 2 r sin(22.5 degrees).
  const float r = 3.0f / (math::kPi / 2.0f);
  // r is about 1.910 and the chord about 1.462. The tolerance leaves room for the path being made
  // of ten short steps and not a true arc.
  EXPECT_NEAR(glm::length(p), 2.0f * r * std::sin(math::kPi / 8.0f), 0.005f);
  EXPECT_GT(p.x, 0.0f);                      // turning toward +x
  EXPECT_EQ(p.y, 0.0f);
}

TEST_F(AnimationTest, TransformIsLeftAloneExactlyWhileALiveHandlerIsOnTheEntity) {
  anim.addState(clip("walk", 1.0f, true, 2.0f));
  Journal journal;
  auto z = [&] { return entity.transform().position().z; };
  world.step(0.05f);
  EXPECT_NEAR(z(), 0.1f, 1e-5f);  // no handler: the controller moved it
  auto& handler = entity.add<VelocityHandler>(journal);
  world.step(0.05f);
  EXPECT_NEAR(z(), 0.1f, 1e-5f);  // a handler joined: it owns the motion now
  // Presence alone is not enough, the handler must also be enabled. Each step is worth 2 * 0.05 =
  // 0.1 units, so z shows which steps the controller applied itself.
  handler.setEnabled(false);
  world.step(0.05f);
  EXPECT_NEAR(z(), 0.2f, 1e-5f);  // a disabled handler handles nothing
  world.destroy(handler);
  world.step(0.05f);
  EXPECT_NEAR(z(), 0.3f, 1e-5f);
}

TEST_F(AnimationTest, RootMotionReachesAComponentThatJoinsLater) {
  class Quiet : public Component {};
  entity.add<Quiet>();
  anim.addState(moveBlend());
  anim.setFloat("speed", 1.0f);
  // These steps come first on purpose: whatever the controller concluded about its listeners has
  // to be renewed when a component is added.
  world.steps(2, 0.05f);  // the quiet component is found not to take root motion
  Journal journal;
  auto& probe = entity.add<MotionProbe>(journal);
  world.step(0.05f);
  // The probe is no RootMotionHandler. It receives the callback all the same, but does not take
  // the motion away from the transform.
  EXPECT_EQ(probe.seen.size(), 1u);
}

TEST_F(AnimationTest, OneShotCarriesMotionOnlyUntilItsEnd) {
  anim.addState(clip("lunge", 0.25f, false, 4.0f));
  // Five of the ten frames reach the end and carry 4 * 0.25 = 1 unit. The clip has no next state,
  // so the other five stay at the end and add nothing.
  world.steps(10, 0.05f);
  EXPECT_NEAR(entity.transform().position().z, 1.0f, 1e-4f);  // 4 units/s for 0.25 s, then still
  EXPECT_EQ(anim.deltaPosition(), glm::vec3(0.0f));
}

TEST_F(AnimationTest, DisabledControllerHoldsItsPoseAndYieldsNoMotion) {
  Journal journal;
  auto& handler = entity.add<VelocityHandler>(journal);
  anim.addState(moveBlend());
  anim.setFloat("speed", 1.0f);
  world.steps(2, 0.05f);
  const float held = anim.normalizedTime();
  const size_t deliveries = handler.seen.size();
  anim.setEnabled(false);
  world.steps(5, 0.05f);
  EXPECT_EQ(anim.normalizedTime(), held);
  EXPECT_EQ(anim.deltaPosition(), glm::vec3(0.0f));
  // The count is compared because a delivery of zero motion would also be wrong here, unlike in a
  // paused game.
  EXPECT_EQ(handler.seen.size(), deliveries);  // no onRootMotion while disabled
  anim.setEnabled(true);
  world.step(0.05f);
  EXPECT_GT(anim.normalizedTime(), held);
  EXPECT_EQ(handler.seen.size(), deliveries + 1);
}

TEST_F(AnimationTest, PausedGameStillDeliversRootMotionButItIsZero) {
  Journal journal;
  auto& handler = entity.add<VelocityHandler>(journal);
  anim.addState(moveBlend());
  anim.setFloat("speed", 1.0f);
  world.step(0.05f);
  const float t = anim.normalizedTime();
  world.time().setTimeScale(0.0f);
  world.steps(3, 0.05f);
  // One normal frame plus three paused ones: a time scale of 0 stops time but not the frames or
  // their callbacks.
  ASSERT_EQ(handler.seen.size(), 4u);  // the handler decides what a paused frame means
  EXPECT_EQ(handler.seen.back(), glm::vec3(0.0f));
  EXPECT_EQ(anim.normalizedTime(), t);
}

TEST_F(AnimationTest, RootMotionArrivesOncePerFrameBetweenFrameAndAfterFrame) {
  Journal journal;
  entity.add<MotionProbe>(journal);
  anim.addState(moveBlend());
  // 0.05 s frames run two or three physics steps each: still one root motion per frame.
  world.steps(3, 0.05f);
  const Journal once = {"frame", "rootmotion", "after"};
  Journal expected;
  for (int i = 0; i < 3; ++i) expected.insert(expected.end(), once.begin(), once.end());
  EXPECT_EQ(journal, expected);
}

// ---- hooks ------------------------------------------------------------------------------------

TEST_F(AnimationTest, StateChangeRunsExitThenEnterHooksInOrder) {
  Journal journal;
  anim.addState(clip("idle", 1.0f, true));
  anim.addState(clip("walk", 1.0f, true));
  anim.addExitHook("idle", [&](AnimationController& c) { journal.push_back("exit idle in " + c.currentState()); });
  anim.addEnterHook("walk", [&](AnimationController& c) { journal.push_back("enter walk in " + c.currentState()); });
  anim.addEnterHook("walk", [&](AnimationController&) { journal.push_back("enter walk 2"); });
  anim.addBehaviour<RecordingBehaviour>("idle", journal);
  anim.addBehaviour<RecordingBehaviour>("walk", journal);
  world.step(0.02f);  // the default state is entered at the first update
  // No step follows, so the exit and enter callbacks have to run inside this call.
  anim.play("walk");
  // Exit callbacks still see the old state as current and enter callbacks already see the new one.
  // On each side the plain hooks run before the behaviour, in the order they were added.
  const Journal expected = {"behaviour enter idle", "exit idle in idle", "behaviour exit idle",
                            "enter walk in walk", "enter walk 2", "behaviour enter walk"};
  EXPECT_EQ(journal, expected);
}

TEST_F(AnimationTest, EnterBehaviourCanPickTheTimeOfTheEnteredState) {
  anim.addState(clip("idle", 1.0f, true));
  anim.addState(clip("spin", 1.0f, true));
  anim.addBehaviour<JumpOnEnter>("spin", 0.7f);
  anim.play("idle");
  anim.play("spin");
  EXPECT_EQ(anim.currentState(), "spin");
  EXPECT_FLOAT_EQ(anim.normalizedTime(), 0.7f);
}

TEST_F(AnimationTest, ExitBehaviourThatDisablesTheControllerFreezesItAtTheEnd) {
  AnimationState out = clip("out", 0.2f, false);
  out.next = "rest";
  anim.addState(out);
  anim.addState(clip("rest", 1.0f, true));
  anim.addBehaviour<DisableOnExit>("out");
  // "out" ends after four frames. Had the controller kept running, the remaining six would have
  // brought "rest" to 0.3.
  world.steps(10, 0.05f);
  EXPECT_FALSE(anim.enabled());
  EXPECT_EQ(anim.currentState(), "rest");
  EXPECT_FLOAT_EQ(anim.normalizedTime(), 0.0f);  // did not advance once disabled
}

TEST_F(AnimationTest, HooksOfADestroyedOwnerAreDropped) {
  Journal journal;
  Entity& other = world.createEntity("listener");
  auto& owner = other.add<MotionProbe>(journal);
  anim.addState(clip("a", 1.0f, true));
  anim.addState(clip("b", 1.0f, true));
  // The last argument ties the hook to a component on another entity; the hook is dropped with
  // that component, not with the controller.
  anim.addEnterHook("b", [&](AnimationController&) { journal.push_back("hook"); }, &owner);
  world.destroy(other);
  world.step(0.02f);
  // Removes whatever the probe may have written before it went, so that an entry found at the end
  // could come only from the hook.
  journal.clear();
  anim.play("b");
  EXPECT_TRUE(journal.empty());
}

TEST_F(AnimationTest, HookThatPlaysAnotherStateRunsAfterTheSwitchCompletes) {
  Journal journal;
  anim.addState(clip("a", 1.0f, true));
  anim.addState(clip("b", 1.0f, true));
  anim.addState(clip("c", 1.0f, true));
  anim.addEnterHook("b", [&](AnimationController& c) {
    // Called during a switch, play() is put off: the current state is still "b" on the next line,
    // and "c" is entered once this hook has returned, before the outer play("b") returns.
    c.play("c");
    journal.push_back("enter b, now " + c.currentState());
  });
  anim.addEnterHook("c", [&](AnimationController&) { journal.push_back("enter c"); });
  anim.play("a");
  anim.play("b");
  EXPECT_EQ(journal, (Journal{"enter b, now b", "enter c"}));
  EXPECT_EQ(anim.currentState(), "c");
}

// ---- determinism ------------------------------------------------------------------------------

TEST(AnimationDeterminism, SameFrameSequenceGivesIdenticalResults) {
  // Builds its own World on each call, so nothing can carry over from the first run to the second.
  auto run = [] {
    World world;
    Entity& e = world.createEntity("robot");
    auto& a = e.add<AnimationController>();
    a.addFloat("speed");
    AnimationState move = moveBlend();
    move.rootTurnRate = 30.0f;
    a.addState(move);
    // Uneven frame times that add up to 0.15 s, so 200 frames make 6 s. At 30 degrees per second
    // that is half a turn, which ends away from the start where a full circle would return to it.
    const float frames[] = {0.016f, 0.033f, 0.02f, 0.07f, 0.011f};
    for (int i = 0; i < 200; ++i) {
      // The target alternates every 50 frames between 0.3 and 1.1, which keeps the damping at work
      // throughout the run.
      a.setFloat("speed", (i / 50) % 2 ? 1.1f : 0.3f, 0.1f, frames[i % 5]);
      world.step(frames[i % 5]);
    }
    return std::make_pair(e.transform().position(), a.normalizedTime());
  };
  const auto first = run();
  const auto second = run();
  EXPECT_EQ(first.first, second.first);  // bit for bit
  EXPECT_EQ(first.second, second.second);
  // Keeps the equality checks from passing merely because nothing moved in either run.
  EXPECT_GT(glm::length(first.first), 1.0f);
}

TEST(AnimationSystemTest, ControllersJoinOnCreationAndLeaveWhenDestroyed) {
  World world;
  Entity& a = world.createEntity("a");
  a.add<AnimationController>();
  Entity& b = world.createEntity("b");
  b.add<AnimationController>();
  // The test never creates the system itself; adding a controller has to bring it into the world.
  auto* system = world.system<AnimationSystem>();
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->controllerCount(), 2u);
  world.destroy(a);
  // The frames let the destruction take effect before the count is read again. Joining needs no
  // step: the count of 2 above is read before the first one.
  world.steps(2, 0.02f);
  EXPECT_EQ(system->controllerCount(), 1u);
}

}  // namespace
}  // namespace engine
