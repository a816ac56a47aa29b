// Cost of the animation step in a battle-sized world: 30 robots, each with a dozen components,
// a walk blend on "speed" eased every frame and a movement component that takes the root motion.
// The same world without controllers runs in the same process, so the figure to read is the
// ratio of the two frames (and the allocations per frame, which should be 0 after warm-up).
#include <benchmark/benchmark.h>

#include "bench/common/CountingAllocator.h"
#include "engine/anim/AnimationController.h"
#include "engine/anim/RootMotionHandler.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"

namespace {

constexpr int kRobots = 30;
constexpr float kFrame = 1.0f / 60.0f;

// Fetches the controller before its first frame, as the movement components do.
struct Mover : engine::Component, engine::RootMotionHandler {
  engine::AnimationController* anim = nullptr;
  glm::vec3 velocity{0.0f};
  int frame = 0;
  void onFirstFrame() override { anim = get<engine::AnimationController>(); }
  void onFrame() override {
    ++frame;
    if (anim) anim->setFloat("speed", (frame / 120) % 2 ? 1.0f : 0.0f, 0.1f, kFrame);
  }
  void onRootMotion() override {
    if (anim) velocity = anim->deltaPosition() / kFrame;
    benchmark::DoNotOptimize(velocity);
  }
};
struct Filler : engine::Component {
  float value = 0;
};

void populate(engine::World& world, bool animated) {
  for (int i = 0; i < kRobots; ++i) {
    engine::Entity& robot = world.createEntity("robot");
    for (int c = 0; c < 10; ++c) robot.add<Filler>();
    robot.add<Mover>();
    if (!animated) continue;
    auto& anim = robot.add<engine::AnimationController>();
    anim.addFloat("speed");
    engine::AnimationState move;
    move.name = "move";
    move.blendParameter = "speed";
    move.metresPerUnit = 4.6f;
    move.motions = {{"idle", 0.0f, 2.0f}, {"walk", 1.0f, 1.1f}};
    anim.addState(move);
  }
}

void runFrames(benchmark::State& state, bool animated) {
  engine::World world;
  populate(world, animated);
  world.steps(240, kFrame);  // warm-up: every lazy table has grown
  uint64_t allocations = 0;
  for (auto _ : state) {
    engine::bench::AllocationScope scope;
    world.step(kFrame);
    allocations += scope.count();
  }
  state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_BattleFrameWithoutAnimation(benchmark::State& state) { runFrames(state, false); }
void BM_BattleFrameWith30Controllers(benchmark::State& state) { runFrames(state, true); }
BENCHMARK(BM_BattleFrameWithoutAnimation);
BENCHMARK(BM_BattleFrameWith30Controllers);

}  // namespace
