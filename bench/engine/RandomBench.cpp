#include <benchmark/benchmark.h>

#include "bench/common/CountingAllocator.h"
#include "engine/util/Random.h"

namespace {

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
