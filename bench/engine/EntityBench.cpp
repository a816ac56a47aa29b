// Costs of the entity core: spawning and destroying a robot-sized template, and one frame of
// callbacks over many entities. The robot here is synthetic, shaped like the game's robots
// (a root with a dozen behaviour components, about fifteen child entities for body, turret,
// guns and looks), so the figure does not wait for the real robot templates.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/common/CountingAllocator.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

namespace {

using engine::Entity;
using engine::Template;
using engine::World;

const glm::quat kNoRotation(1, 0, 0, 0);

// A behaviour with the callbacks a robot's components use and a little state to touch.
struct Behaviour : engine::Component {
  float value = 0;
  int frames = 0;
  void onFrame() override { value += 0.5f; ++frames; }
  void onPhysicsStep() override { value *= 0.99f; }
  void onAfterFrame() override { benchmark::DoNotOptimize(value); }
};
// Stats-like components with fields but no per-frame work.
struct Stats : engine::Component {
  float numbers[8] = {};
  std::string name = "robot";
};

Template robotLikeTemplate() {
  return Template("robot", [](Entity& root) {
    root.setTag("robot");
    for (int i = 0; i < 6; ++i) root.add<Behaviour>();
    for (int i = 0; i < 6; ++i) root.add<Stats>();
    Entity& body = root.createChild("body");
    body.add<Behaviour>();
    Entity& turret = body.createChild("turret");
    turret.add<Behaviour>();
    for (int gun = 0; gun < 2; ++gun) {
      Entity& g = turret.createChild("gun" + std::to_string(gun));
      g.add<Behaviour>();
      g.createChild("muzzle").transform().setLocalPosition({0, 0, 1});
    }
    for (const char* part : {"legFL", "legFR", "legBL", "legBR", "sprite", "shadow", "healthbar", "namebar", "ring"}) {
      body.createChild(part).transform().setLocalPosition({0, 0.1f, 0});
    }
  });
}

void BM_EmptyFrame(benchmark::State& state) {
  World world;
  for (auto _ : state) world.step(0.0f);
}
BENCHMARK(BM_EmptyFrame);

// Spawn and destroy of one robot, including the frame end that removes it.
void BM_SpawnDestroyRobot(benchmark::State& state) {
  World world;
  const Template robot = robotLikeTemplate();
  world.destroy(world.spawn(robot, {0, 0, 0}, kNoRotation));  // warm the world's own lists
  world.step(0.0f);
  uint64_t allocations = 0;
  for (auto _ : state) {
    engine::bench::AllocationScope scope;
    Entity& copy = world.spawn(robot, {10, 0, 10}, kNoRotation);
    world.destroy(copy);
    world.step(0.0f);
    allocations += scope.count();
  }
  state.counters["entities"] = static_cast<double>(1 + 15);
  state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SpawnDestroyRobot);

// One frame (one physics step, onFrame, onAfterFrame) over N entities with one behaviour each.
void BM_FrameOfCallbacks(benchmark::State& state) {
  World world;
  const auto count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) world.createEntity("e").add<Behaviour>();
  world.step(0.02f);  // first-frame calls out of the way
  for (auto _ : state) world.step(0.02f);
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["ns_per_entity"] = benchmark::Counter(
      static_cast<double>(state.iterations() * count), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOfCallbacks)->Arg(1000);

}  // namespace
