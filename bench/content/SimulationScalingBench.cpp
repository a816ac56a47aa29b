// How the cost of simulated matches grows: frame cost against the number of robots (with the
// exponent fitted over 10, 30, 60 and 100 robots in one run), the busy first minute of a match
// against its end, and matches per minute on one worker process against one per core. Frame costs
// are CPU time of this thread, which a shared machine disturbs less than wall time; the worker
// figures are wall time by nature, so the machine's load is reported beside them.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "content/Simulation.h"
#include "content/SimulationWorkers.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"

namespace {

using namespace kestrune;

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// CPU time of the finished (waited for) worker processes.
double childrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

double loadAverage() {
  std::ifstream in("/proc/loadavg");
  double oneMinute = 0;
  in >> oneMinute;
  return oneMinute;
}

struct FrameCost {
  double micros = 0;  // CPU microseconds per frame
  double pairs = 0;   // overlapping pairs the physics holds, per frame
  double events = 0;  // pair events of the last step, per frame
};

// The cost per frame over frames [from, to) of seeded matches of `robots` robots, one match per
// seed of `seeds`; frames past a match's end are not counted.
FrameCost frameCost(int robots, int from, int to, const std::vector<uint64_t>& seeds) {
  double spent = 0;
  double pairs = 0;
  double events = 0;
  int64_t frames = 0;
  for (uint64_t seed : seeds) {
    content::SimulationOptions options;
    options.seed = seed;
    options.robots = robots;
    options.frameCap = to;
    options.hashEvery = 1 << 30;
    double last = threadCpuSeconds();
    options.afterFrame = [&](engine::World& world, int frame) {
      const double now = threadCpuSeconds();
      if (frame > from && frame <= to) {
        spent += now - last;
        ++frames;
        if (engine::PhysicsSystem* physics = world.system<engine::PhysicsSystem>()) {
          pairs += physics->simulation().overlappingPairCount();
          events += double(physics->simulation().events().size());
        }
      }
      last = threadCpuSeconds();  // the counting above is not the frame's
    };
    content::playMatch(options, 0);
  }
  if (frames == 0) return {};
  return {1e6 * spent / double(frames), pairs / double(frames), events / double(frames)};
}

// Frame cost of the match's busy part (from the end of the countdown to 60 s) for 10, 30, 60 and
// 100 robots, in one run, and the exponent k of cost ~ robots^k fitted by least squares on the
// logarithms, beside the slopes between the larger counts. k = 1 is linear.
void BM_FrameCostByRobots(benchmark::State& state) {
  const int counts[] = {10, 30, 60, 100};
  std::vector<double> micros;
  for (auto _ : state) {
    micros.clear();
    for (int robots : counts) {
      const FrameCost cost = frameCost(robots, 250, 3000, {7, 8});
      micros.push_back(cost.micros);
      // The arena stays the same size: more robots means more of them inside each turret's range,
      // so the pairs (and the events delivered for them) show how much of the growth is density.
      state.counters["pairs_" + std::to_string(robots)] = cost.pairs;
      state.counters["events_" + std::to_string(robots)] = cost.events;
    }
  }
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t i = 0; i < micros.size(); ++i) {
    const double x = std::log(double(counts[i]));
    const double y = std::log(std::max(micros[i], 1e-9));
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
    state.counters["frame_us_" + std::to_string(counts[i])] = micros[i];
  }
  const double n = double(micros.size());
  state.counters["exponent"] = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  // The fit over all four is pulled down by the fixed cost of a small match; the slope between
  // the two largest counts is the growth where it matters.
  state.counters["exponent_60_to_100"] = std::log(micros[3] / micros[2]) / std::log(100.0 / 60.0);
  state.counters["exponent_30_to_100"] = std::log(micros[3] / micros[1]) / std::log(100.0 / 30.0);
}
BENCHMARK(BM_FrameCostByRobots)->Iterations(1)->Unit(benchmark::kSecond);

// The first minute (countdown, drop-in, most robots alive) against the last 20 s of whole 30-robot
// matches; the end of a match is cheaper as robots fall, so the ratio shows what the crowd costs.
void BM_FirstMinuteAgainstTheEnd(benchmark::State& state) {
  double first = 0;
  double end = 0;
  for (auto _ : state) {
    double firstSpent = 0, endSpent = 0;
    int64_t firstFrames = 0, endFrames = 0;
    for (uint64_t seed : {7u, 8u}) {
      std::vector<double> costs;
      content::SimulationOptions options;
      options.seed = seed;
      options.hashEvery = 1 << 30;
      double last = threadCpuSeconds();
      options.afterFrame = [&](engine::World&, int) {
        const double now = threadCpuSeconds();
        costs.push_back(now - last);
        last = now;
      };
      content::playMatch(options, 0);
      const size_t firstMinute = std::min<size_t>(costs.size(), 3000);
      for (size_t i = 1; i < firstMinute; ++i) firstSpent += costs[i];  // frame 1 holds the build
      firstFrames += int64_t(firstMinute) - 1;
      const size_t tail = std::min<size_t>(costs.size() - firstMinute, 1000);
      for (size_t i = costs.size() - tail; i < costs.size(); ++i) endSpent += costs[i];
      endFrames += int64_t(tail);
    }
    first = firstFrames > 0 ? 1e6 * firstSpent / double(firstFrames) : 0;
    end = endFrames > 0 ? 1e6 * endSpent / double(endFrames) : 0;
  }
  state.counters["first_minute_frame_us"] = first;
  state.counters["last_20s_frame_us"] = end;
  state.counters["first_over_end"] = end > 0 ? first / end : 0;
}
BENCHMARK(BM_FirstMinuteAgainstTheEnd)->Iterations(1)->Unit(benchmark::kSecond);

// Matches per wall minute of 30-robot matches (each capped at 30 simulated seconds, so every match
// is the same amount of work) on one worker against one worker per core, in one run; scaling is
// the second rate over (cores x the first): 1 is linear.
void BM_MatchesPerMinuteOnWorkers(benchmark::State& state) {
  const int cores = content::availableCores();
  struct Rate {
    double perMinute = 0;       // matches per wall minute
    double cpuPerMatch = 0;     // CPU seconds of the workers per match
  };
  auto rate = [](int jobs, int matches) {
    content::SimulationOptions options;
    options.seed = 100;
    options.matches = matches;
    options.frameCap = 1500;
    std::ostringstream out;
    const double cpuBefore = childrenCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    content::runSimulationOnWorkers(options, jobs, out);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return Rate{60.0 * double(matches) / seconds, (childrenCpuSeconds() - cpuBefore) / double(matches)};
  };
  Rate one, all;
  const double loadBefore = loadAverage();
  for (auto _ : state) {
    one = rate(1, 4);
    all = rate(cores, 4 * cores);
  }
  state.counters["cores"] = cores;
  state.counters["matches_per_minute_1_job"] = one.perMinute;
  state.counters["matches_per_minute_all_cores"] = all.perMinute;
  state.counters["scaling"] = one.perMinute > 0 ? all.perMinute / (double(cores) * one.perMinute) : 0;
  // What the workers themselves spend per match: apart from other programs' load, it shows what
  // running side by side costs each match (shared caches, memory bandwidth).
  state.counters["cpu_s_per_match_1_job"] = one.cpuPerMatch;
  state.counters["cpu_s_per_match_all_cores"] = all.cpuPerMatch;
  state.counters["load_before"] = loadBefore;
  state.counters["load_after"] = loadAverage();
}
BENCHMARK(BM_MatchesPerMinuteOnWorkers)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
