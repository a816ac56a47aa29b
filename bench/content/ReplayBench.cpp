// Replays: the size of a replay per simulated minute (the autopilot's continuous sticks and a
// keyboard-like player whose keys change a few times a second), set beside the size of the same
// input with every stick value kept, as format 1 kept them; and the cost of recording a frame
// against the cost of stepping it, measured in the same loop so the machine's noise hits both.
#include <chrono>
#include <cmath>

#include <benchmark/benchmark.h>

#include "ai/autopilot.h"
#include "battle/jumpingScript.h"
#include "content/BattleRun.h"
#include "content/BattleScene.h"
#include "content/Replay.h"
#include "content/Simulation.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/ui/Joystick.h"

namespace {

using namespace kestrune;
using Clock = std::chrono::steady_clock;

constexpr int kMinute = 3000;  // frames of 0.02 s

// Keys held for a quarter to a full second at a time: one of the eight directions or none.
void pressKeys(engine::World& world, int frame) {
  static constexpr glm::vec2 kDirections[] = {{0, 1}, {0.7071f, 0.7071f}, {1, 0}, {0.7071f, -0.7071f},
                                              {0, -1}, {-0.7071f, -0.7071f}, {-1, 0}, {-0.7071f, 0.7071f}, {0, 0}};
  const int held = 12 + (frame / 37) % 38;
  const glm::vec2 move = kDirections[size_t((frame / held) % 9)];
  engine::Entity* holder = world.findWithTag("joystickMove");
  if (engine::ui::Joystick* stick = holder ? holder->get<engine::ui::Joystick>() : nullptr) stick->setExternal(move);
}

void replaySize(benchmark::State& state, bool autopilot) {
  double bytesPerMinute = 0;
  double everyValuePerMinute = 0;
  for (auto _ : state) {
    content::SimulationOptions options;
    options.seed = 17;
    options.frameCap = kMinute;
    options.autopilot = autopilot;
    std::vector<content::PlayerInput> frames;
    std::vector<content::PlayerInput> everyValue;  // the move stick's values kept in every frame
    std::optional<content::PlayerInputPort> port;
    options.afterFrame = [&](engine::World& world, int frame) {
      if (!autopilot) pressKeys(world, frame);
      if (!port) port.emplace(world);
      content::PlayerInput input = port->read(content::kFrameSeconds);
      frames.push_back(input);
      engine::Entity* holder = world.findWithTag("joystickMove");
      if (const engine::ui::Joystick* stick = holder ? holder->get<engine::ui::Joystick>() : nullptr) {
        input.move = stick->value();
        input.movePressed = stick->pressed();
      }
      input.autopilotMove = false;
      everyValue.push_back(input);
    };
    const content::MatchRecord record = content::playMatch(options, 0);
    content::ReplayRecorder recorder(30, Difficulty::normal, autopilot);
    content::Replay replay = recorder.finish(record);
    const double minutes = double(std::max<int64_t>(record.frames, 1)) / kMinute;
    replay.frames = frames;
    const std::string bytes = content::encodeReplay(replay);
    bytesPerMinute = double(bytes.size()) / minutes;
    replay.frames = everyValue;
    const std::string everyValueBytes = content::encodeReplay(replay);
    everyValuePerMinute = double(everyValueBytes.size()) / minutes;
    benchmark::DoNotOptimize(bytes);
    benchmark::DoNotOptimize(everyValueBytes);
  }
  state.counters["bytes_per_minute"] = bytesPerMinute;
  state.counters["every_stick_value_bytes_per_minute"] = everyValuePerMinute;
  state.counters["size_ratio"] = everyValuePerMinute > 0 ? bytesPerMinute / everyValuePerMinute : 0;
}

void BM_ReplaySizeAutopilot(benchmark::State& state) { replaySize(state, true); }
void BM_ReplaySizeKeys(benchmark::State& state) { replaySize(state, false); }
BENCHMARK(BM_ReplaySizeAutopilot)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReplaySizeKeys)->Unit(benchmark::kMillisecond)->Iterations(1);

// One frame of the full 30-robot battle with its recording (keys, or the autopilot, whose frames
// the recorder asks it about): the counter is the recording's share of the frame, from the same
// frames.
void BM_RecordingShareOfAFrame(benchmark::State& state) {
  const bool autopilot = state.range(0) != 0;
  engine::World world({.seed = 23});
  content::registerBattleScene(world);
  world.loadSceneNow(content::kBattleSceneIndex);
  if (autopilot) world.createEntity("autopilot").add<kestrune::autopilot>();
  content::ReplayRecorder recorder(30, Difficulty::normal, autopilot);
  world.step(content::kFrameSeconds);
  if (jumpingScript* drop = world.findObjectOfType<jumpingScript>()) drop->setGameStarted(true);
  double stepping = 0;
  double recording = 0;
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    if (!autopilot) pressKeys(world, frame);
    const Clock::time_point a = Clock::now();
    world.step(content::kFrameSeconds);
    const Clock::time_point b = Clock::now();
    recorder.afterFrame(world, content::kFrameSeconds);
    const Clock::time_point c = Clock::now();
    stepping += std::chrono::duration<double>(b - a).count();
    recording += std::chrono::duration<double>(c - b).count();
  }
  state.counters["recording_percent_of_frame"] = stepping > 0 ? 100.0 * recording / stepping : 0;
}
BENCHMARK(BM_RecordingShareOfAFrame)->ArgName("autopilot")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1500);

}  // namespace
