// Frame time of the seeded battle at 1280 x 720, split into game, physics and render.
// BM_BattleFrameWindowed draws through OpenGL on a private Xvfb server (Mesa's software
// rasteriser where there is no GPU); BM_BattleFrameHeadless runs the same battle into the null
// device, so the two side by side show what the pixels cost. The windowed case skips with a
// message when no display can be made. Frames advance 0.02 s of game time each, as the match
// would at 50 fps; the counters are milliseconds per frame and frames per second, and what one
// frame submits to the device on average (GL draw calls, triangles, meshes).
#include <benchmark/benchmark.h>

#include "content/WindowRun.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/platform/VirtualDisplay.h"

namespace {

using kestrune::content::BattleWindow;
using kestrune::content::FrameCost;
using kestrune::content::WindowRunOptions;

constexpr int kWarmUpFrames = 30;  // drop-in, first uploads and text rasterising
constexpr float kFrameSeconds = 0.02f;

engine::VirtualDisplay* display() {
  // Lives for the whole run and stops its server at exit (a leaked one outlives the process).
  static engine::VirtualDisplay shared(1280, 720);
  return &shared;
}

void runBattle(benchmark::State& state, bool headless) {
  WindowRunOptions options;
  options.seed = 7;
  options.headless = headless;
  options.pressStart = true;
  options.fixedFrameSeconds = kFrameSeconds;
  BattleWindow battle(options);
  if (!headless && !battle.windowed()) {
    state.SkipWithError(("no GL window: " + battle.fallbackReason()).c_str());
    return;
  }
  for (int i = 0; i < kWarmUpFrames; ++i) battle.frame(kFrameSeconds);
  FrameCost total;
  double drawCalls = 0, triangles = 0, meshes = 0;
  for (auto _ : state) {
    battle.frame(kFrameSeconds);
    total.game += battle.lastCost().game;
    total.physics += battle.lastCost().physics;
    total.render += battle.lastCost().render;
    const engine::FrameStats& drawn = battle.renderSystem().device().lastFrameStats();
    drawCalls += drawn.drawCalls;
    triangles += static_cast<double>(drawn.triangles);
    meshes += drawn.meshes;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["gameMs"] = total.game * 1000.0 / frames;
  state.counters["physicsMs"] = total.physics * 1000.0 / frames;
  state.counters["renderMs"] = total.render * 1000.0 / frames;
  state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["drawCalls"] = drawCalls / frames;
  state.counters["triangles"] = triangles / frames;
  state.counters["meshes"] = meshes / frames;
}

void BM_BattleFrameWindowed(benchmark::State& state) {
  engine::VirtualDisplay* xvfb = display();
  if (!xvfb->running()) {
    state.SkipWithError(("no display: " + xvfb->error()).c_str());
    return;
  }
  runBattle(state, false);
}

void BM_BattleFrameHeadless(benchmark::State& state) { runBattle(state, true); }

BENCHMARK(BM_BattleFrameWindowed)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_BattleFrameHeadless)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace
