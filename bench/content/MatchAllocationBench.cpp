// Heap allocations per frame of whole seeded matches once they run: from the end of the warm-up
// (the drop-in done, every pool and buffer grown to its size) to the match's end, every death,
// explosion, pickup and board change included. Only the frames' own steps are counted, not the
// run's bookkeeping around them. The goal is 0.
#include <cstdint>

#include <benchmark/benchmark.h>

#include "bench/common/CountingAllocator.h"

#include "content/BattleRun.h"
#include "content/Simulation.h"
#include "engine/core/World.h"

namespace {

using namespace kestrune;

constexpr int kWarmUpFrames = 500;  // 10 s: the countdown, the drop-in and the first fights

void BM_AllocationsPerFrameOfWholeMatches(benchmark::State& state) {
  uint64_t allocations = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    allocations = 0;
    frames = 0;
    for (uint64_t seed : {11u, 12u}) {
      content::SimulationOptions options;
      options.seed = seed;
      options.hashEvery = 0;
      uint64_t before = 0;
      bool counting = false;
      options.beforeFrame = [&](engine::World&, int frame) {
        counting = frame > kWarmUpFrames;
        before = engine::bench::allocationCount();
        return content::kFrameSeconds;
      };
      options.afterFrame = [&](engine::World&, int) {
        if (!counting) return;
        allocations += engine::bench::allocationCount() - before;
        ++frames;
      };
      content::playMatch(options, 0);
    }
  }
  state.counters["allocs_per_frame"] = frames > 0 ? double(allocations) / double(frames) : 0;
  state.counters["frames"] = double(frames);
}
BENCHMARK(BM_AllocationsPerFrameOfWholeMatches)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
