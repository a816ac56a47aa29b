// A paused world: no clock of the game moves and only what runs while paused is called.
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/core/Entity.h"

namespace engine::testing {
namespace {

constexpr float kFrame = 0.1f;

// Counts what reaches it; the routines log when they resume.
class Counter : public Component {
 public:
  int frames = 0;
  int afterFrames = 0;
  int steps = 0;
  int firstFrames = 0;
  // Raised by the function the test binds to "tick", not by a callback, so it shows whether named
  // calls fire.
  int calls = 0;
  std::vector<std::string> resumed;
  Routine onGameTime(double s) {
    co_await seconds(s);
    resumed.push_back("game");
  }
  Routine onRealTime(double s) {
    co_await realSeconds(s);
    resumed.push_back("real");
  }
  void onFirstFrame() override { ++firstFrames; }
  void onFrame() override { ++frames; }
  void onAfterFrame() override { ++afterFrames; }
  void onPhysicsStep() override { ++steps; }
};

// The answer to runsWhilePaused() is fixed at construction, so one world can hold a system of
// either kind and their counts can be compared.
class CountingSystem : public System {
 public:
  CountingSystem(World& world, bool whilePaused) : System(world), whilePaused_(whilePaused) {}
  bool runsWhilePaused() const override { return whilePaused_; }
  void fixedStep(float) override { ++steps; }
  void frame(float) override { ++frames; }
  void render() override { ++renders; }
  int steps = 0, frames = 0, renders = 0;

 private:
  bool whilePaused_;
};

TEST(Pause, NoClockOfTheGameMovesAndOnlyPauseProofPartsRun) {
  World world;
  Counter& game = world.createEntity("game").add<Counter>();
  Counter& panel = world.createEntity("panel").add<Counter>();
  panel.runsWhilePaused = true;
  // The world takes over the pointer, so the test keeps the returned reference. The cast down
  // holds because the object was made as a CountingSystem in the same expression.
  auto& gameSystem = static_cast<CountingSystem&>(world.addSystem(std::make_unique<CountingSystem>(world, false)));
  auto& shownSystem = static_cast<CountingSystem&>(world.addSystem(std::make_unique<CountingSystem>(world, true)));
  game.bindCall("tick", [&game] { ++game.calls; });
  game.repeat("tick", 0.1, 0.1);
  // Two played frames come first, which is where the 2 in the later sums comes from.
  world.steps(2, kFrame);
  game.startRoutine(game.onGameTime(0.5));
  game.startRoutine(game.onRealTime(0.5));

  // A copy, not a reference: a reference would follow the world's clock and every comparison below
  // would compare a value with itself.
  const Time before = world.time();
  const int frames = game.frames, steps = game.steps, calls = game.calls, systemSteps = gameSystem.steps;
  const int panelFrames = panel.frames, renders = shownSystem.renders;
  world.setPaused(true);
  world.steps(30, kFrame);  // three seconds
  EXPECT_EQ(world.time().time(), before.time());
  EXPECT_EQ(world.time().realTime(), before.realTime()) << "routines on real time wait too";
  EXPECT_EQ(world.time().unscaledTime(), before.unscaledTime());
  EXPECT_EQ(world.time().frameCount(), before.frameCount());
  // Ticks count calls to step, frames count played ones, so 30 paused steps move the first and not
  // the second.
  EXPECT_EQ(world.time().tickCount(), before.tickCount() + 30);
  // 30 steps of 0.1 s give 3.0 s; the tolerance covers 0.1f not being exactly 0.1.
  EXPECT_NEAR(world.time().wallTime(), before.wallTime() + 3.0, 1e-6);
  EXPECT_EQ(world.time().delta(), 0.0f);
  EXPECT_EQ(game.frames, frames);
  EXPECT_EQ(game.steps, steps);
  EXPECT_EQ(game.calls, calls);
  EXPECT_TRUE(game.resumed.empty());
  EXPECT_EQ(gameSystem.steps, systemSteps);
  EXPECT_EQ(gameSystem.frames, 2);
  EXPECT_EQ(panel.frames, panelFrames + 30);
  EXPECT_EQ(panel.afterFrames, 2 + 30);
  EXPECT_EQ(shownSystem.renders, renders + 30) << "the paused game is still drawn";
  // The other system's count can serve here because both were added before the first step and so
  // saw the same physics steps.
  EXPECT_EQ(shownSystem.steps, systemSteps) << "no physics step, even for a system that runs while paused";

  world.setPaused(false);
  // Six frames are 0.6 s, one frame more than the 0.5 s waits need. Had the three paused seconds
  // counted, both routines would have resumed before this point.
  world.steps(6, kFrame);
  EXPECT_EQ(game.frames, frames + 6);
  EXPECT_EQ(game.resumed, (std::vector<std::string>{"game", "real"})) << "both waits end 0.5 s of play later";
}

TEST(Pause, AComponentMadeWhilePausedStartsWithTheGame) {
  World world;
  world.step(kFrame);
  world.setPaused(true);
  Counter& late = world.createEntity("late").add<Counter>();
  Counter& panel = world.createEntity("panel").add<Counter>();
  // Set before the next step, so the panel already counts as pause-proof when its first frame is
  // due.
  panel.runsWhilePaused = true;
  world.steps(3, kFrame);
  EXPECT_EQ(late.firstFrames, 0);
  EXPECT_EQ(panel.firstFrames, 1);
  world.setPaused(false);
  world.step(kFrame);
  // The first frame was put off, not lost: it comes in the first played step, together with the
  // ordinary frame callback.
  EXPECT_EQ(late.firstFrames, 1);
  EXPECT_EQ(late.frames, 1);
}

}  // namespace
}  // namespace engine::testing
