/*
 * Runs routines and named calls in small worlds stepped by 0.1 s and checks when each resumes and
 * what ends it. A component's startRoutine runs the body up to its first wait; later steps resume
 * it, after onFrame in the frame where the wait is over. Disabling, deactivating or destroying the
 * owner ends a routine for good, whereas a repeating call goes on while its owner is disabled.
 * Most checks read a log or list of times that the components fill, so both order and timing show.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/core/Entity.h"

namespace engine::testing {
namespace {

constexpr float kFrame = 0.1f;

// Callbacks and resumed routines write to one log, so their order within a frame can be compared.
class Waiter : public Component {
 public:
  std::vector<std::string> log;
  Routine waitGame(double s) {
    log.push_back("start");
    co_await seconds(s);
    // Time is logged in tenths of a second, rounded: 0.4 gives int(4.5), so "game@4". Without the
    // 0.5, a sum just under 0.4 would be logged as 3.
    log.push_back("game@" + std::to_string(int(world().time().time() * 10 + 0.5)));
  }
  Routine waitReal(double s) {
    co_await realSeconds(s);
    log.push_back("real@" + std::to_string(int(world().time().realTime() * 10 + 0.5)));
  }
  Routine waitEnd() {
    co_await endOfFrame();
    log.push_back("end@" + std::to_string(world().time().frameCount()));
    co_await nextFrame();
    log.push_back("next@" + std::to_string(world().time().frameCount()));
  }
  // Has no end of its own, so it runs until it is stopped or its owner stops it.
  Routine loop() {
    for (;;) {
      co_await seconds(1);
      log.push_back("tick");
    }
  }
  void onFrame() override { log.push_back("frame"); }
};

TEST(Routine, RunsUntilFirstWaitThenResumesAfterOnFrame) {
  World world;
  auto& w = world.createEntity("w").add<Waiter>();
  world.step(kFrame);  // start the component
  w.log.clear();
  // Started at time 0.1, so the wait ends at 0.35, between two frames.
  w.startRoutine(w.waitGame(0.25));
  EXPECT_EQ(w.log, (std::vector<std::string>{"start"}));
  world.steps(3, kFrame);  // time 0.2, 0.3, 0.4: resumes at the frame where 0.35 has passed
  EXPECT_EQ(w.log, (std::vector<std::string>{"start", "frame", "frame", "frame", "game@4"}));
}

TEST(Routine, RealTimeIgnoresTimeScale) {
  World world;
  auto& w = world.createEntity("w").add<Waiter>();
  world.time().setTimeScale(0);
  w.startRoutine(w.waitReal(0.3));
  w.startRoutine(w.waitGame(0.1));
  world.steps(5, kFrame);
  // Searched for rather than compared as a whole, because the log also holds entries such as
  // "start".
  EXPECT_NE(std::find(w.log.begin(), w.log.end(), "real@3"), w.log.end());
  EXPECT_EQ(std::find(w.log.begin(), w.log.end(), "game@1"), w.log.end()) << "game time does not pass at scale 0";
}

TEST(Routine, EndOfFrameAndNextFrame) {
  World world;
  auto& w = world.createEntity("w").add<Waiter>();
  world.step(kFrame);
  w.log.clear();
  w.startRoutine(w.waitEnd());
  world.step(kFrame);  // frame 2
  world.step(kFrame);  // frame 3
  EXPECT_EQ(w.log, (std::vector<std::string>{"frame", "end@2", "frame", "next@3"}));
}

TEST(Routine, StopsWhenOwnerDisabledDeactivatedOrDestroyed) {
  for (int how = 0; how < 3; ++how) {
    World world;
    auto& w = world.createEntity("w").add<Waiter>();
    w.startRoutine(w.loop());
    // 11 steps are 1.1 s: past the tick at 1.0 s and well short of the one due at 2.0 s.
    world.steps(11, kFrame);  // ticks at 1.0 s
    const auto ticks = std::count(w.log.begin(), w.log.end(), "tick");
    EXPECT_EQ(ticks, 1) << how;
    // In the third case w dangles once the frame ends, so from here the component is reached
    // through the ref.
    Ref<Waiter> ref(w);
    if (how == 0) w.setEnabled(false);
    if (how == 1) w.entity().setActive(false);
    if (how == 2) world.destroy(w.entity());
    // Three more seconds, in which a loop still running would have ticked again.
    world.steps(30, kFrame);
    if (ref) {
      EXPECT_EQ(std::count(ref->log.begin(), ref->log.end(), "tick"), 1) << how;
      // Reached in the first two cases only. Both switches are turned on, whichever was off, to
      // show that waking the owner does not bring the routine back.
      ref->setEnabled(true);
      ref->entity().setActive(true);
      world.steps(30, kFrame);
      EXPECT_EQ(std::count(ref->log.begin(), ref->log.end(), "tick"), 1) << "a stopped routine stays stopped";
    }
  }
}

TEST(Routine, StartOnInactiveComponentDoesNothing) {
  World world;
  auto& w = world.createEntity("w").add<Waiter>();
  w.setEnabled(false);
  // An id of 0 means nothing was started. Calling waitGame only makes the routine; its body would
  // begin in startRoutine, which is why "start" is not logged either.
  EXPECT_EQ(w.startRoutine(w.waitGame(0.1)), 0u);
  EXPECT_TRUE(w.log.empty()) << "the routine body never ran";
}

class SelfStopper : public Component {
 public:
  int resumed = 0;
  Routine body() {
    co_await seconds(0.1);
    ++resumed;
    // Control is still inside the body here, so its frame has to stay valid until the next
    // co_await hands control back. That wait never ends, so the second increment is not reached.
    setEnabled(false);  // stops this very routine while it runs
    co_await seconds(0.1);
    ++resumed;
  }
};

TEST(Routine, DisablingOwnerFromInsideTheRoutineIsSafe) {
  World world;
  auto& s = world.createEntity("s").add<SelfStopper>();
  s.startRoutine(s.body());
  world.steps(10, kFrame);
  EXPECT_EQ(s.resumed, 1);
}

class Caller : public Component {
 public:
  std::vector<double> times;
  void onCreate() override {
    // repeat and invoke find the function by this name.
    bindCall("tick", [this] { times.push_back(world().time().time()); });
  }
};

TEST(RepeatingCall, FiresAtFirstDelayThenEveryInterval) {
  World world;
  auto& c = world.createEntity("c").add<Caller>();
  // First delay, then interval: calls fall due at 1, 2, 3, 4 and 5 s, the last on the final step
  // of the 50.
  c.repeat("tick", 1, 1);
  EXPECT_TRUE(c.isRepeating("tick"));
  world.steps(50, kFrame);  // 5 s of game time
  ASSERT_EQ(c.times.size(), 5u);
  for (size_t i = 0; i < c.times.size(); ++i) EXPECT_NEAR(c.times[i], 1.0 + double(i), 1e-6);
  c.cancel("tick");
  EXPECT_FALSE(c.isRepeating("tick"));
  world.steps(20, kFrame);
  EXPECT_EQ(c.times.size(), 5u);
}

TEST(RepeatingCall, KeepsRunningWhileDisabledAndEndsWithOwner) {
  World world;
  auto& c = world.createEntity("c").add<Caller>();
  c.repeat("tick", 0.5, 0.5);
  // Ten steps make 1 s, so calls are due at 0.5 and 1.0 s, and being disabled must not drop
  // either.
  c.setEnabled(false);
  world.steps(10, kFrame);
  EXPECT_EQ(c.times.size(), 2u);
  Ref<Caller> ref(c);
  world.destroy(c.entity());
  // The bound function captured the owner's this, so no call may come after the owner is gone; c
  // itself must not be used from here on.
  world.steps(10, kFrame);
  EXPECT_FALSE(ref);
}

TEST(RepeatingCall, InvokeOnceAndUnknownName) {
  World world;
  auto& c = world.createEntity("c").add<Caller>();
  c.invoke("tick", 0.3);
  // Never bound to a function: the delay runs out without effect and without disturbing "tick".
  c.invoke("nothing", 0.1);
  world.steps(20, kFrame);
  ASSERT_EQ(c.times.size(), 1u);
  // One frame of slack, as a call can fire only on a step.
  EXPECT_NEAR(c.times[0], 0.3, 0.1 + 1e-6);
  EXPECT_FALSE(c.isRepeating("nothing"));
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

class StartsInCreate : public Component {
 public:
  int resumed = 0;
  // The owner must already count as active here; otherwise the start would be refused and resumed
  // would stay 0.
  void onCreate() override { startRoutine(body()); }
  Routine body() {
    co_await seconds(0.5);
    ++resumed;
  }
};

TEST(Routine, CanBeStartedFromOnCreate) {
  World world;
  auto& c = world.createEntity("c").add<StartsInCreate>();
  world.steps(10, 0.1f);
  EXPECT_EQ(c.resumed, 1);
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// A finished or stopped routine's frame is kept and the next routine's frame is made from it;
// the routine that runs in a reused frame behaves like the first.
TEST(Routine, FramesOfEndedRoutinesAreReused) {
  World world;
  auto& w = world.createEntity("w").add<Waiter>();
  world.step(kFrame);
  w.startRoutine(w.waitGame(0.05));
  // The count is static and shared by all routines, earlier tests included, so only differences
  // are compared. It is read after the start, which may itself take a kept frame.
  const std::size_t keptWhileRunning = Routine::keptFrames();
  world.step(kFrame);  // the routine ends: its frame is kept
  EXPECT_EQ(Routine::keptFrames(), keptWhileRunning + 1);
  w.log.clear();
  w.startRoutine(w.waitGame(0.05));  // same size of frame: the kept one is taken
  EXPECT_EQ(Routine::keptFrames(), keptWhileRunning);
  world.step(kFrame);
  EXPECT_EQ(w.log, (std::vector<std::string>{"start", "frame", "game@3"}));
  // Stopping a waiting routine keeps its frame too.
  const RoutineId looping = w.startRoutine(w.loop());
  const std::size_t keptWithLoop = Routine::keptFrames();
  w.stopRoutine(looping);
  EXPECT_EQ(Routine::keptFrames(), keptWithLoop + 1);
}

}  // namespace
}  // namespace engine::testing
