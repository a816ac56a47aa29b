#include "content/GameReplayRecorder.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "battle/gameConfigs.h"
#include "content/DifficultyContent.h"
#include "content/StateHash.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/util/Log.h"
#include "engine/util/Random.h"
#include "frontend/UIDialogBattleResult.h"

namespace kestrune::content {
namespace {

constexpr int kHashEvery = 250;  // frames between two stored state hashes

}  // namespace

engine::Ref<gameReplayRecorder> gameReplayRecorder::active;

BattleStart battleStart(engine::World& world) {
  return {world.time().snapshot(), world.random().seed(), world.random().state()};
}

void gameReplayRecorder::onCreate() {
  active = this;
  builtInFrame_ = world().time().frameCount();
}

void gameReplayRecorder::afterStep(float dt) {
  if (dir.empty() || saved_ || world().time().frameCount() == builtInFrame_) return;
  if (!port_) port_.emplace(world());
  replay.frames.push_back(port_->read(dt));
  const int frame = int(replay.frames.size());
  gameConfigs* configs = gameConfigs::ins.get();
  // The start button raised the flag during this frame: a replay raises it before the frame.
  if (replay.startFrame == 0 && configs && configs->isStartingGame) replay.startFrame = frame;
  if (frame % kHashEvery == 0) replay.hashes.emplace_back(frame, stateHash(world()));
  const UIDialogBattleResult* dialog = world().findObjectOfType<UIDialogBattleResult>(true);
  if (dialog && dialog->result().placed > 0) {
    replay.ended = true;
    replay.placement = dialog->result().placed;
    replay.kills = dialog->result().kills;
    replay.hashes.emplace_back(frame, stateHash(world()));  // the final state
    save();
  }
}

void gameReplayRecorder::onDestroy() {
  // A match left before its end is kept too, as far as it went; the world is being taken down
  // here, so its last stored hash is the periodic one before.
  if (!saved_ && !dir.empty() && !replay.frames.empty()) save();
  if (active.get() == this) active.reset();
}

void gameReplayRecorder::save() {
  saved_ = true;
  const int kept = world().prefs().getInt(kReplaysKeptPref, kDefaultReplaysKept);
  if (kept <= 0) return;
  replay.createdUnix =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  char name[64];
  std::snprintf(name, sizeof name, "match-%lld", static_cast<long long>(replay.createdUnix));
  std::filesystem::path file = dir / (std::string(name) + std::string(kReplayExtension));
  for (int n = 2; std::filesystem::exists(file); ++n) file = dir / (std::string(name) + "-" + std::to_string(n) + std::string(kReplayExtension));
  std::string error;
  if (!writeReplayFile(file, replay, error)) {
    engine::log::warn("replay not saved: " + error);
    return;
  }
  pruneReplays(dir, kept);
}

void addGameReplayRecorder(engine::World& world, const BattleSetup& setup, const BattleStart& start) {
  gameReplayRecorder& recorder = world.createEntity("replayRecorder").add<gameReplayRecorder>();
  recorder.dir = setup.replayDir;
  Replay& r = recorder.replay;
  r.build = buildId();
  r.seed = start.randomSeed;
  r.robots = setup.computerRobots + 1;
  r.difficulty = setup.difficulty.value_or(storedDifficulty(world.prefs()));
  r.startFrame = 0;
  r.autopilot = setup.autopilot;
  r.tutorial = setup.tutorial;
  r.fromGame = true;
  r.clock = start.clock;
  r.randomSeed = start.randomSeed;
  r.randomState = start.randomState;
  engine::Prefs& prefs = world.prefs();
  if (prefs.hasKey("playerName")) r.settings.emplace_back("playerName", prefs.getString("playerName"));
  if (setup.tutorial) r.settings.emplace_back("tut", std::to_string(prefs.getInt("tut", 0)));
}

}  // namespace kestrune::content
