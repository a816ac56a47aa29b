// Navigation mesh bake of the 200 x 200 arena with 100 box props, the way the battle scene bakes
// when it loads. The target is a few hundred milliseconds at most; the counter gives polygons.
// A full bake is timed with the process's store of earlier bakes emptied each time; the reused
// bake is the second and later match of a run on the same arena.
#include <cstdint>

#include <benchmark/benchmark.h>

#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMesh.h"

namespace {

using namespace engine::nav;

NavGeometry arena() {
  NavGeometry g;
  g.addGround(0, 0, 200, 200);
  uint64_t state = 777;  // a fixed generator: the same props in every run
  auto next = [&](float lo, float hi) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return lo + (hi - lo) * float((state >> 33) & 0xffffff) / float(0xffffff);
  };
  for (int i = 0; i < 100; ++i) {
    const glm::vec3 half(next(1, 4), next(1, 3), next(1, 4));
    const float yaw = next(0, 6.283f);
    g.addBox({next(5, 195), half.y, next(5, 195)}, half, glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
  }
  return g;
}

void BM_NavBakeArena(benchmark::State& state) {
  const NavGeometry geometry = arena();
  NavMesh mesh;
  for (auto _ : state) {
    NavMesh::forgetBakes();
    if (!mesh.bake(geometry)) state.SkipWithError("bake failed");
    benchmark::DoNotOptimize(mesh.polygonCount());
  }
  state.counters["polygons"] = mesh.polygonCount();
}
BENCHMARK(BM_NavBakeArena)->Unit(benchmark::kMillisecond);

void BM_NavBakeArenaReused(benchmark::State& state) {
  const NavGeometry geometry = arena();
  NavMesh mesh;
  NavMesh::forgetBakes();
  if (!mesh.bake(geometry)) state.SkipWithError("bake failed");
  for (auto _ : state) {
    if (!mesh.bake(geometry)) state.SkipWithError("bake failed");
    benchmark::DoNotOptimize(mesh.polygonCount());
  }
  state.counters["polygons"] = mesh.polygonCount();
}
BENCHMARK(BM_NavBakeArenaReused)->Unit(benchmark::kMillisecond);

void BM_NavNearestPoint(benchmark::State& state) {
  NavMesh mesh;
  if (!mesh.bake(arena())) state.SkipWithError("bake failed");
  float x = 0;
  for (auto _ : state) {
    x = x > 199 ? 0 : x + 7.3f;
    benchmark::DoNotOptimize(mesh.nearestPoint({x, 10, 200 - x}, 1000.0f));
  }
}
BENCHMARK(BM_NavNearestPoint);

}  // namespace
