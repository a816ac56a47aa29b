/*
 * Pins down when and in what order a World calls its components. A table-driven case builds a
 * world through its setup, steps it with 20 ms frames and compares the whole journal, so an extra
 * call fails as much as a missing one. Recorders write a label and the callback's name before
 * running an action that a case has attached, and through these actions the cases disable,
 * destroy, spawn or idle components in the middle of a pass. Separate tests then cover the fixed
 * physics step, the clocks and how a component class comes to be known as lacking a callback.
 */
#include <memory>

#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/core/Entity.h"

namespace engine::testing {
namespace {

constexpr float kFrame = 0.02f;  // one physics step per frame
constexpr Component::Callback kFramePass = Component::Callback::frame;

// Builds a world with entities made by `setup`, steps `frames` frames and returns the journal
// without physics steps.
struct LifecycleCase {
  const char* name;
  // Runs before the first step. Components on active entities write their create and enable
  // entries here, not in a frame.
  std::function<void(World&, Journal&)> setup;
  int frames;
  Journal expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const LifecycleCase& c, std::ostream* os) { *os << c.name; }

class LifecycleOrder : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(LifecycleOrder, CallbacksArriveInOrder) {
  const LifecycleCase& c = GetParam();
  Journal journal;  // outlives the world, whose entities write to it while it shuts down
  World world;
  c.setup(world, journal);
  world.steps(c.frames, kFrame);
  // Compared while the world is still alive, so the entries written as it shuts down are not part
  // of the expected lists.
  EXPECT_EQ(journal, c.expected);
}

Recorder& addRecorder(World& world, Journal& journal, const std::string& label) {
  // The label serves as entity name and as journal prefix. Create and enable have already run when
  // this returns, so an action attached to the result is too late for them.
  return world.createEntity(label).add<Recorder>(journal, label);
}

// Implements none of the callbacks: the frame loops learn to pass it by.
class Quiet : public Component {};

// Implements onFrame alone, writing "<label>.frame".
class FrameOnly : public Component {
 public:
  FrameOnly(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}
  // FrameOnly has no other entries, so in a mixed journal its create, enable and after callbacks
  // are not visible.
  void onFrame() override { journal_.push_back(label_ + ".frame"); }

 private:
  Journal& journal_;
  std::string label_;
};

// Overrides nothing itself but inherits an onFrame: it implements it.
class InheritsFrame : public FrameOnly {
 public:
  using FrameOnly::FrameOnly;
};

// Within a frame the passes run one after the other over the components: first, physics, frame,
// after. Each pass keeps creation order, whatever entity a component sits on. Create and enable
// run at once when a component is added to an active entity, and disabling is just as immediate; a
// destroy asked for in a frame is carried out at its end. Physics entries appear just for
// Recorders with recordPhysics set.
INSTANTIATE_TEST_SUITE_P(
    Engine, LifecycleOrder,
    ::testing::Values(
        LifecycleCase{"CreateThenOneFrame",
                      [](World& w, Journal& j) { addRecorder(w, j, "A"); },
                      1,
                      {"A.create", "A.enable", "A.first", "A.frame", "A.after"}},
        LifecycleCase{"TwoComponentsRunInCreationOrder",
                      [](World& w, Journal& j) {
                        addRecorder(w, j, "A");
                        addRecorder(w, j, "B");
                      },
                      1,
                      {"A.create", "A.enable", "B.create", "B.enable", "A.first", "B.first", "A.frame", "B.frame",
                       "A.after", "B.after"}},
        LifecycleCase{"CreatedDisabledGetsCreateOnly",
                      [](World& w, Journal& j) {
                        Entity& e = w.createEntity("A");
                        e.setActive(false);
                        auto& r = e.add<Recorder>(j, "A");
                        // Both the entity and the component must be on before enable and first are
                        // called; create needs the entity alone.
                        r.setEnabled(false);
                        e.setActive(true);
                      },
                      1,
                      {"A.create"}},
        LifecycleCase{"InactiveEntityDefersCreateUntilActivated",
                      [](World& w, Journal& j) {
                        Entity& e = w.createEntity("A");
                        e.setActive(false);
                        auto& r = e.add<Recorder>(j, "A");
                        // An action runs in addition to the journal entry, so A.frame appears
                        // although this one does nothing.
                        r.on("frame", [](Recorder&) {});
                        j.push_back("activate");
                        e.setActive(true);
                      },
                      1,
                      {"activate", "A.create", "A.enable", "A.first", "A.frame", "A.after"}},
        LifecycleCase{"DisableInFrameStopsFurtherFrames",
                      [](World& w, Journal& j) {
                        // Takes effect at once: the after pass of the same frame already leaves A
                        // out, and the second frame adds nothing.
                        addRecorder(w, j, "A").on("frame", [](Recorder& r) { r.setEnabled(false); });
                      },
                      2,
                      {"A.create", "A.enable", "A.first", "A.frame", "A.disable"}},
        LifecycleCase{"DestroyInFrameTakesEffectAtFrameEnd",
                      [](World& w, Journal& j) {
                        // A is skipped by the after pass of the same frame, but its disable and
                        // destroy entries wait until B.after has been written.
                        addRecorder(w, j, "A").on("frame", [](Recorder& r) { r.world().destroy(r.entity()); });
                        addRecorder(w, j, "B");
                      },
                      2,
                      {"A.create", "A.enable", "B.create", "B.enable", "A.first", "B.first", "A.frame", "B.frame",
                       "B.after", "A.disable", "A.destroy", "B.frame", "B.after"}},
        LifecycleCase{"DestroyInsideCreate",
                      [](World& w, Journal& j) {
                        Entity& e = w.createEntity("A");
                        e.setActive(false);  // so the action is in place before onCreate
                        // The entity is gone before it was enabled, so neither enable nor a
                        // matching disable is written.
                        e.add<Recorder>(j, "A").on("create", [](Recorder& r) { r.world().destroy(r.entity()); });
                        e.setActive(true);
                      },
                      1,
                      {"A.create", "A.destroy"}},
        LifecycleCase{"SpawnInsideFrameStartsNextFrame",
                      [](World& w, Journal& j) {
                        addRecorder(w, j, "A").on("frame", [&j](Recorder& r) {
                          // Replaces the running action with an empty one, so that the second
                          // frame does not spawn another B. The same trick makes actions below run
                          // once.
                          r.on("frame", [](Recorder&) {});
                          // B's create and enable run inside A's frame, but B joins the passes
                          // with the next frame, where its first comes before A's second frame
                          // entry.
                          r.world().createEntity("B").add<Recorder>(j, "B");
                        });
                      },
                      2,
                      {"A.create", "A.enable", "A.first", "A.frame", "B.create", "B.enable", "A.after", "B.first",
                       "A.frame", "B.frame", "A.after", "B.after"}},
        LifecycleCase{"SpawnInsideFirstFrameStartsSameFrame",
                      [](World& w, Journal& j) {
                        addRecorder(w, j, "A").on("first", [&j](Recorder& r) {
                          // The first pass still reaches components made while it runs, so B gets
                          // its first, frame and after in the same frame.
                          r.world().createEntity("B").add<Recorder>(j, "B");
                        });
                      },
                      1,
                      {"A.create", "A.enable", "A.first", "B.create", "B.enable", "B.first", "A.frame", "B.frame",
                       "A.after", "B.after"}},
        LifecycleCase{"DestroyParentTakesChildren",
                      [](World& w, Journal& j) {
                        Entity& parent = w.createEntity("P");
                        // C comes after P and loses its turn as soon as the parent is marked for
                        // destruction. At the frame's end both are disabled before either is
                        // destroyed.
                        parent.add<Recorder>(j, "P").on("frame", [](Recorder& r) { r.world().destroy(r.entity()); });
                        parent.createChild("C").add<Recorder>(j, "C");
                      },
                      2,
                      {"P.create", "P.enable", "C.create", "C.enable", "P.first", "C.first", "P.frame", "P.disable",
                       "C.disable", "P.destroy", "C.destroy"}},
        LifecycleCase{"DeactivateParentDisablesChildren",
                      [](World& w, Journal& j) {
                        Entity& parent = w.createEntity("P");
                        // Takes the child along before its turn, so C's frame and both after calls
                        // are missing. Nothing is destroyed.
                        parent.add<Recorder>(j, "P").on("frame", [](Recorder& r) { r.entity().setActive(false); });
                        parent.createChild("C").add<Recorder>(j, "C");
                      },
                      2,
                      {"P.create", "P.enable", "C.create", "C.enable", "P.first", "C.first", "P.frame", "P.disable",
                       "C.disable"}},
        LifecycleCase{"ReEnableDoesNotRepeatCreateOrFirst",
                      [](World& w, Journal& j) {
                        auto& r = addRecorder(w, j, "A");
                        r.setEnabled(false);
                        r.setEnabled(true);
                      },
                      1,
                      {"A.create", "A.enable", "A.disable", "A.enable", "A.first", "A.frame", "A.after"}},
        LifecycleCase{"DestroyedComponentGetsNoMoreCallbacks",
                      [](World& w, Journal& j) {
                        Entity& e = w.createEntity("E");
                        // Passing the component instead of its entity destroys A alone: B on the
                        // same entity keeps its frames. A is left out of the frame and after
                        // passes at once, and is disabled and destroyed at the frame's end.
                        e.add<Recorder>(j, "A").on("first", [](Recorder& r) { r.world().destroy(r); });
                        e.add<Recorder>(j, "B");
                      },
                      2,
                      {"A.create", "A.enable", "B.create", "B.enable", "A.first", "B.first", "B.frame", "B.after",
                       "A.disable", "A.destroy", "B.frame", "B.after"}},
        LifecycleCase{"QuietComponentsLeaveTheOthersInCreationOrder",
                      [](World& w, Journal& j) {
                        Entity& e = w.createEntity("E");
                        e.add<Quiet>();
                        e.add<Recorder>(j, "A");
                        e.add<Quiet>();
                        // The order follows creation across entities and classes: A, F, I, B. The
                        // second frame repeats the first, which shows that dropping the quiet
                        // components from the loops does not disturb it.
                        w.createEntity("F").add<FrameOnly>(j, "F");
                        w.createEntity("Q").add<Quiet>();
                        w.createEntity("I").add<InheritsFrame>(j, "I");
                        addRecorder(w, j, "B");
                      },
                      2,
                      {"A.create", "A.enable", "B.create", "B.enable", "A.first", "B.first", "A.frame", "F.frame",
                       "I.frame", "B.frame", "A.after", "B.after", "A.frame", "F.frame", "I.frame", "B.frame",
                       "A.after", "B.after"}},
        LifecycleCase{"AddedAfterADestroyRunsInCreationOrder",
                      [](World& w, Journal& j) {
                        Quiet& quiet = w.createEntity("Q").add<Quiet>();
                        addRecorder(w, j, "A").on("frame", [&j, &quiet](Recorder& a) {
                          a.world().destroy(quiet);  // the frame's end drops it from every loop
                          // This one runs in the second frame. F sits on A's entity yet gets its
                          // place after B, and since it is made during a frame its own first frame
                          // is the third.
                          a.on("frame", [&j](Recorder& again) {
                            again.entity().add<FrameOnly>(j, "F");  // made after B: runs after B
                            again.on("frame", [](Recorder&) {});
                          });
                        });
                        addRecorder(w, j, "B");
                      },
                      3,
                      {"A.create", "A.enable", "B.create", "B.enable", "A.first", "B.first", "A.frame", "B.frame",
                       "A.after", "B.after", "A.frame", "B.frame", "A.after", "B.after", "A.frame", "B.frame",
                       "F.frame", "A.after", "B.after"}},
        LifecycleCase{"FrameOnlyDisabledInALoopComesBackWhenEnabled",
                      [](World& w, Journal& j) {
                        Recorder& a = addRecorder(w, j, "A");
                        FrameOnly& f = w.createEntity("F").add<FrameOnly>(j, "F");
                        a.on("frame", [&f](Recorder& r) {
                          f.setEnabled(false);  // before its turn in this pass
                          // Second frame: F is enabled ahead of its turn and runs in this same
                          // pass, unlike a component newly made during a pass.
                          r.on("frame", [&f](Recorder& again) {
                            f.setEnabled(true);
                            again.on("frame", [](Recorder&) {});
                          });
                        });
                      },
                      3,
                      {"A.create", "A.enable", "A.first", "A.frame", "A.after", "A.frame", "F.frame", "A.after",
                       "A.frame", "F.frame", "A.after"}},
        // Idle components: out of one pass, back in their place in creation order.
        LifecycleCase{"IdleSitsOutThePassAndComesBackInItsPlace",
                      [](World& w, Journal& j) {
                        addRecorder(w, j, "A");
                        // In the first frame A and C run; C wakes B too late for that pass. In the
                        // second the order is A, B, C, so B returned between its neighbours and
                        // not at the end. B.after comes in both frames, as idling covers a single
                        // callback.
                        Recorder& b = addRecorder(w, j, "B");
                        b.setIdle(kFramePass, true);  // before its first frame, which still comes
                        addRecorder(w, j, "C").on("frame", [&b](Recorder& c) {
                          b.setIdle(kFramePass, false);  // B is before C: its turn in this pass is gone
                          c.on("frame", [](Recorder&) {});
                        });
                      },
                      2,
                      {"A.create", "A.enable", "B.create", "B.enable", "C.create", "C.enable", "A.first", "B.first",
                       "C.first", "A.frame", "C.frame", "A.after", "B.after", "C.after", "A.frame", "B.frame",
                       "C.frame", "A.after", "B.after", "C.after"}},
        LifecycleCase{"WokenBehindTheCallerRunsInTheSamePass",
                      [](World& w, Journal& j) {
                        Recorder& a = addRecorder(w, j, "A");
                        Recorder& c = addRecorder(w, j, "C");
                        c.setIdle(kFramePass, true);
                        // D is not woken, so its frame stays missing while first and after still
                        // arrive. It shows that waking C affects C alone.
                        addRecorder(w, j, "D").setIdle(kFramePass, true);
                        a.on("frame", [&c](Recorder& self) {
                          // C's turn in this pass is still ahead, so it runs right after A.
                          c.setIdle(kFramePass, false);
                          self.on("frame", [](Recorder&) {});
                        });
                      },
                      1,
                      {"A.create", "A.enable", "C.create", "C.enable", "D.create", "D.enable", "A.first", "C.first",
                       "D.first", "A.frame", "C.frame", "A.after", "C.after", "D.after"}},
        LifecycleCase{"IdleInItsOwnFrameUntilWoken",
                      [](World& w, Journal& j) {
                        addRecorder(w, j, "A");
                        Recorder& b = addRecorder(w, j, "B");
                        b.on("frame", [](Recorder& self) {
                          // The call under way finishes, and B drops out from the next pass on.
                          self.setIdle(kFramePass, true);
                          self.on("frame", [](Recorder&) {});
                        });
                        auto frames = std::make_shared<int>(0);  // a Recorder calls a copy of its action
                        addRecorder(w, j, "C").on("frame", [&b, frames](Recorder&) {
                          // The second call wakes B when its place before C has gone by. B
                          // therefore has frames one and three, but not two.
                          if (++*frames == 2) b.setIdle(kFramePass, false);
                        });
                      },
                      3,
                      {"A.create", "A.enable", "B.create", "B.enable", "C.create", "C.enable", "A.first", "B.first",
                       "C.first", "A.frame", "B.frame", "C.frame", "A.after", "B.after", "C.after", "A.frame",
                       "C.frame", "A.after", "B.after", "C.after", "A.frame", "B.frame", "C.frame", "A.after",
                       "B.after", "C.after"}},
        LifecycleCase{"IdleAndBackWithinOnePassKeepsItsTurn",
                      [](World& w, Journal& j) {
                        Recorder& b = addRecorder(w, j, "B");
                        Recorder& c = addRecorder(w, j, "C");
                        addRecorder(w, j, "A").on("frame", [&b, &c](Recorder& a) {
                          // B and C have had their turns when A runs. Going out and back must
                          // neither give them a second frame in this pass nor move the loop's
                          // position so that D is skipped.
                          for (Recorder* r : {&b, &c}) {
                            r->setIdle(kFramePass, true);
                            r->setIdle(kFramePass, false);
                          }
                          a.on("frame", [](Recorder&) {});
                        });
                        addRecorder(w, j, "D");
                        c.on("frame", [](Recorder& self) {
                          self.setIdle(kFramePass, true);  // out and back while its own call runs
                          self.setIdle(kFramePass, false);
                        });
                      },
                      2,
                      {"B.create", "B.enable", "C.create", "C.enable", "A.create", "A.enable", "D.create", "D.enable",
                       "B.first", "C.first", "A.first", "D.first", "B.frame", "C.frame", "A.frame", "D.frame",
                       "B.after", "C.after", "A.after", "D.after", "B.frame", "C.frame", "A.frame", "D.frame",
                       "B.after", "C.after", "A.after", "D.after"}},
        LifecycleCase{"WokenWhileDisabledWaitsForItsEnable",
                      [](World& w, Journal& j) {
                        Recorder& b = addRecorder(w, j, "B");
                        b.setIdle(kFramePass, true);
                        auto frames = std::make_shared<int>(0);
                        addRecorder(w, j, "A").on("frame", [&b, frames](Recorder&) {
                          if (++*frames == 1) {
                            b.setEnabled(false);
                            // Waking a disabled component just clears the idle mark; no frame
                            // comes until it is enabled. In the second frame B gets enable and
                            // after, and B.frame first appears in the third.
                            b.setIdle(kFramePass, false);
                          } else if (*frames == 2) {
                            b.setEnabled(true);  // B is before A: its frames come from the next pass
                          }
                        });
                      },
                      3,
                      {"B.create", "B.enable", "A.create", "A.enable", "B.first", "A.first", "A.frame", "B.disable",
                       "A.after", "A.frame", "B.enable", "B.after", "A.after", "B.frame", "A.frame", "B.after",
                       "A.after"}},
        LifecycleCase{"IdleStaysIdleThroughDisableAndEnable",
                      [](World& w, Journal& j) {
                        addRecorder(w, j, "A").on("frame", [](Recorder& a) {
                          // B does not exist yet when this action is attached, so it is looked up
                          // by name when the action runs.
                          Recorder& b = *a.world().findByName("B")->get<Recorder>();
                          // The round trip writes disable and enable but leaves the idle mark:
                          // B.after comes in both frames and B.frame in neither.
                          b.setEnabled(false);
                          b.setEnabled(true);
                          a.on("frame", [](Recorder&) {});
                        });
                        addRecorder(w, j, "B").setIdle(kFramePass, true);
                      },
                      2,
                      {"A.create", "A.enable", "B.create", "B.enable", "A.first", "B.first", "A.frame", "B.disable",
                       "B.enable", "A.after", "B.after", "A.frame", "A.after", "B.after"}},
        LifecycleCase{"DestroyedWhileIdleIsGoneForGood",
                      [](World& w, Journal& j) {
                        Recorder& b = addRecorder(w, j, "B");
                        b.setIdle(kFramePass, true);
                        addRecorder(w, j, "A").on("frame", [&b](Recorder& a) {
                          // B lives until the frame's end, so the reference is still good for the
                          // call below; its disable and destroy follow C.after.
                          a.world().destroy(b.entity());
                          b.setIdle(kFramePass, false);  // a destroyed component stays out
                          a.on("frame", [](Recorder&) {});
                        });
                        addRecorder(w, j, "C");
                      },
                      2,
                      {"B.create", "B.enable", "A.create", "A.enable", "C.create", "C.enable", "B.first", "A.first",
                       "C.first", "A.frame", "C.frame", "A.after", "C.after", "B.disable", "B.destroy", "A.frame",
                       "C.frame", "A.after", "C.after"}},
        LifecycleCase{"IdleForPhysicsStepsStillGetsItsFrames",
                      [](World& w, Journal& j) {
                        addRecorder(w, j, "A").recordPhysics = true;
                        Recorder& b = addRecorder(w, j, "B");
                        b.recordPhysics = true;
                        // Idle is kept per callback: B has no physics entry but still its frame.
                        // The single 0.02 s frame makes one physics step, hence one A.physics.
                        b.setIdle(Component::Callback::physicsStep, true);
                      },
                      1,
                      {"A.create", "A.enable", "B.create", "B.enable", "A.first", "B.first", "A.physics", "A.frame",
                       "B.frame", "A.after", "B.after"}}),
    [](const ::testing::TestParamInfo<LifecycleCase>& info) { return std::string(info.param.name); });

// Counts steps over two frames, since a single frame would not show whether the remainder is
// carried.
TEST(Lifecycle, PhysicsStepsFollowFixedStepAccumulator) {
  Journal journal;  // outlives the world, whose entities write to it while it shuts down
  World world;
  auto& r = world.createEntity("A").add<Recorder>(journal, "A");
  r.recordPhysics = true;
  world.step(0.05f);  // 2 steps, 0.01 s carried
  world.step(0.01f);  // carried + 0.01 = 1 step
  const auto physics = std::count(journal.begin(), journal.end(), std::string("A.physics"));
  EXPECT_EQ(physics, 3);
}

TEST(Lifecycle, LongFrameIsCutToBoundedCatchUp) {
  Journal journal;  // outlives the world, whose entities write to it while it shuts down
  World world;
  auto& r = world.createEntity("A").add<Recorder>(journal, "A");
  r.recordPhysics = true;
  world.step(10.0f);  // a ten-second stall simulates at most Time::kMaxFrame
  const auto physics = std::count(journal.begin(), journal.end(), std::string("A.physics"));
  EXPECT_EQ(physics, 5);
  // The five steps are 0.1 s of physics for a ten-second frame. frameDelta reports the cut length,
  // while realTime below takes the full ten seconds.
  EXPECT_FLOAT_EQ(world.time().frameDelta(), Time::kMaxFrame);
  EXPECT_DOUBLE_EQ(world.time().realTime(), 10.0);
}

TEST(Lifecycle, TimeScaleZeroStopsPhysicsAndGameTimeNotRealTime) {
  Journal journal;  // outlives the world, whose entities write to it while it shuts down
  World world;
  auto& r = world.createEntity("A").add<Recorder>(journal, "A");
  r.recordPhysics = true;
  world.time().setTimeScale(0);
  world.steps(10, 0.02f);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), std::string("A.physics")), 0);
  EXPECT_DOUBLE_EQ(world.time().time(), 0.0);
  // 0.02f is not exact in binary, so the sum of ten frames needs a tolerance.
  EXPECT_NEAR(world.time().realTime(), 0.2, 1e-6);
  EXPECT_EQ(world.time().frameCount(), 10);
}

TEST(Lifecycle, DeltaInsidePhysicsStepIsTheFixedStep) {
  Journal journal;  // outlives the world, whose entities write to it while it shuts down
  World world;
  float seen = 0;
  struct Probe : Component {
    float* out;
    explicit Probe(float* o) : out(o) {}
    void onPhysicsStep() override { *out = world().time().delta(); }
  };
  world.createEntity("P").add<Probe>(&seen);
  // A frame of 1/30 s differs from the fixed step and contains one, so a delta that reported the
  // frame's length would show up as 0.033 instead of 0.02.
  world.step(1.0f / 30.0f);
  EXPECT_FLOAT_EQ(seen, Time::kFixedStep);
}

TEST(Lifecycle, DefaultCallbacksMarkWhatAClassLacks) {
  Journal journal;
  World world;
  Quiet& quiet = world.createEntity("Q").add<Quiet>();
  FrameOnly& frameOnly = world.createEntity("F").add<FrameOnly>(journal, "F");
  InheritsFrame& inherits = world.createEntity("I").add<InheritsFrame>(journal, "I");
  using C = Component::Callback;
  EXPECT_FALSE(quiet.lacks(C::frame)) << "nothing is known before the first pass";
  world.step(kFrame);
  for (C callback : {C::physicsStep, C::frame, C::afterFrame}) {
    EXPECT_TRUE(quiet.lacks(callback)) << Component::bit(callback);
  }
  // A false result thus means implemented or not yet tried, and callers cannot take it as proof of
  // an override.
  EXPECT_FALSE(quiet.lacks(C::triggerStay)) << "no pair event reached it";
  EXPECT_TRUE(frameOnly.lacks(C::physicsStep));
  EXPECT_TRUE(frameOnly.lacks(C::afterFrame));
  EXPECT_FALSE(frameOnly.lacks(C::frame));
  EXPECT_FALSE(inherits.lacks(C::frame));
  world.steps(2, kFrame);
  EXPECT_EQ(journal, (Journal{"F.frame", "I.frame", "F.frame", "I.frame", "F.frame", "I.frame"}));
}

}  // namespace
}  // namespace engine::testing
