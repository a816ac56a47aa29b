#include <benchmark/benchmark.h>

#include "bench/common/CountingAllocator.h"
#include "engine/util/Random.h"

namespace {

// Proves the counter works, so that the zero below means something: one new is one allocation.
void BM_CountingAllocatorCountsNew(benchmark::State& state) {
  for (auto _ : state) {
    engine::bench::AllocationScope scope;
    int* p = new int(1);
    benchmark::DoNotOptimize(p);
    delete p;
    if (scope.count() != 1) {
      state.SkipWithError("the counting allocator is not in use");
      break;
    }
  }
}
BENCHMARK(BM_CountingAllocatorCountsNew);

// Draws whole numbers the way the arena set-up places props; must never touch the heap.
void BM_RandomRangeInt(benchmark::State& state) {
  engine::Random random(7);
  uint64_t allocations = 0;
  for (auto _ : state) {
    engine::bench::AllocationScope scope;
    benchmark::DoNotOptimize(random.range(0, 200));
    allocations += scope.count();
  }
  state.counters["allocations"] = static_cast<double>(allocations);
  if (allocations != 0) state.SkipWithError("Random::range allocated");
}
BENCHMARK(BM_RandomRangeInt);

void BM_RandomRangeFloat(benchmark::State& state) {
  engine::Random random(7);
  for (auto _ : state) benchmark::DoNotOptimize(random.range(-1.0f, 1.0f));
}
BENCHMARK(BM_RandomRangeFloat);

void BM_RandomInsideUnitSphere(benchmark::State& state) {
  engine::Random random(7);
  for (auto _ : state) benchmark::DoNotOptimize(random.insideUnitSphere());
}
BENCHMARK(BM_RandomInsideUnitSphere);

}  // namespace
