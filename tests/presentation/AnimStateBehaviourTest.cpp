// The two animation-state behaviours: a random start in a loop, and a controller that stops
// when its state ends.
#include <gtest/gtest.h>

#include <set>

#include "engine/anim/AnimationController.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "presentation/disableAfterEnd.h"
#include "presentation/randomAnimPos.h"

namespace kestrune {
namespace {

constexpr float kFrame = 0.02f;

TEST(randomAnimPos, CopiesOfOneLoopStartAtDifferentPointsOfTheCycle) {
  // One seeded world for all six copies: the draws differ from copy to copy, yet the run is
  // repeatable.
  engine::World world({.seed = 11});
  std::set<float> starts;
  for (int i = 0; i < 6; ++i) {
    auto& controller = world.createEntity("flag").add<engine::AnimationController>();
    controller.addState({.name = "wave", .length = 2.0f});
    controller.addState({.name = "rest", .length = 1.0f});
    // Added before play(), because the start is chosen on entering the state: the time is read
    // below without a single step.
    controller.addBehaviour<randomAnimPos>("wave");
    controller.play("wave");
    EXPECT_GE(controller.normalizedTime(), 0.0f);
    EXPECT_LE(controller.normalizedTime(), 1.0f);
    EXPECT_EQ(controller.currentState(), "wave");
    starts.insert(controller.normalizedTime());
  }
  // Five of six leaves room for one chance coincidence.
  EXPECT_GE(starts.size(), 5u) << "not in step";
}

TEST(randomAnimPos, SameSeedSameStart) {
  auto startWith = [](uint64_t seed) {
    // A new world per call restarts the random sequence. Two controllers in one world would take
    // successive draws and differ.
    engine::World world({.seed = seed});
    auto& controller = world.createEntity("flag").add<engine::AnimationController>();
    controller.addState({.name = "wave", .length = 2.0f});
    controller.addBehaviour<randomAnimPos>("wave");
    controller.play("wave");
    return controller.normalizedTime();
  };
  EXPECT_EQ(startWith(4), startWith(4));
}

TEST(disableAfterEnd, LeavingTheStateSwitchesTheControllerOffHoldingItsPose) {
  engine::World world;
  auto& controller = world.createEntity("explosion").add<engine::AnimationController>();
  controller.addState({.name = "burst", .length = 0.3f, .loop = false, .next = "smoke"});
  controller.addState({.name = "smoke", .length = 1.0f});
  controller.addBehaviour<disableAfterEnd>("burst");
  controller.play("burst");
  // 5 steps of 0.02 s make 0.1 s, well inside the 0.3 s burst.
  world.steps(5, kFrame);
  EXPECT_TRUE(controller.enabled()) << "still in the state";
  // Another 0.4 s brings the total to 0.5 s, past the end of the burst.
  world.steps(20, kFrame);
  EXPECT_FALSE(controller.enabled());
  const std::string state = controller.currentState();
  const float pose = controller.normalizedTime();
  // A controller still running would move on by 0.4 of the one-second "smoke" here, so equal times
  // prove that it stands still.
  world.steps(20, kFrame);
  EXPECT_EQ(controller.currentState(), state);
  EXPECT_EQ(controller.normalizedTime(), pose) << "it stops updating";
}

}  // namespace
}  // namespace kestrune
