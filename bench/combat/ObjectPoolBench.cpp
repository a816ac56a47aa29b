// Taking from and giving back to the object pool: the cost per shot, and the heap allocations
// after warm-up (the pool promises none once a template's store holds copies).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/common/CountingAllocator.h"
#include "battle/ObjectPool.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

namespace {

using engine::Entity;
using engine::Template;
using engine::World;
using kestrune::ObjectPool;

const glm::quat kNoRotation(1, 0, 0, 0);

struct BulletLike : engine::Component {
  int enables = 0;
  void onEnable() override { ++enables; }
  void onDisable() override { benchmark::DoNotOptimize(enables); }
};

// A bullet: body and behaviour on the root, children for its looks.
Template bulletTemplate(int lookChildren) {
  return Template("bullet" + std::to_string(lookChildren), [lookChildren](Entity& root) {
    root.add<BulletLike>();
    for (int i = 0; i < lookChildren; ++i) root.createChild("look");
  });
}

// `burst` bullets out at once, then all given back: the pattern of a gun's magazine.
void takeAndGiveBack(benchmark::State& state, int lookChildren) {
  World world;
  const Template bullet = bulletTemplate(lookChildren);
  ObjectPool::current(world).templates.push_back(&bullet);
  const auto burst = static_cast<size_t>(state.range(0));
  std::vector<Entity*> out(burst);
  auto round = [&](float x) {
    for (size_t i = 0; i < burst; ++i) out[i] = &ObjectPool::take(world, bullet, {x, 0, 0}, kNoRotation);
    for (size_t i = 0; i < burst; ++i) ObjectPool::giveBack(world, *out[i]);
  };
  round(0);  // warm-up: the store now holds `burst` copies
  world.step(0.02f);
  round(1);
  uint64_t allocations = 0;
  for (auto _ : state) {
    engine::bench::AllocationScope scope;
    round(2);
    allocations += scope.count();
  }
  const double pairs = static_cast<double>(state.iterations()) * static_cast<double>(burst);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(burst));
  state.counters["allocs_per_take_return"] = static_cast<double>(allocations) / pairs;
  if (allocations != 0) state.SkipWithError("take/return allocated after warm-up");
}

void BM_PoolTakeReturnBulletWithoutChildren(benchmark::State& state) { takeAndGiveBack(state, 0); }
BENCHMARK(BM_PoolTakeReturnBulletWithoutChildren)->Arg(1)->Arg(16);

void BM_PoolTakeReturnBulletWithThreeLooks(benchmark::State& state) { takeAndGiveBack(state, 3); }
BENCHMARK(BM_PoolTakeReturnBulletWithThreeLooks)->Arg(1)->Arg(16);

// For the ratio: what the pool saves against making and destroying the copy each time.
void BM_SpawnDestroyBulletWithThreeLooks(benchmark::State& state) {
  World world;
  const Template bullet = bulletTemplate(3);
  world.destroy(world.spawn(bullet, {0, 0, 0}, kNoRotation));
  world.step(0.0f);
  for (auto _ : state) {
    world.destroy(world.spawn(bullet, {2, 0, 0}, kNoRotation));
    world.step(0.0f);
  }
}
BENCHMARK(BM_SpawnDestroyBulletWithThreeLooks);

}  // namespace
