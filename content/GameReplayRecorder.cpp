/*
 * Records a match while it is played and connects the result dialog to its replay. The header is
 * filled from a BattleStart taken before the battle is built; after that, each step appends one
 * frame of input, and some frames also store a state hash. The recording closes once, on a result,
 * on finish() or when the component is destroyed, and saved_ blocks a second time. The dialog's
 * buttons request a replay from what the recorder holds in memory, so they need no file.
 */
#include "content/GameReplayRecorder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "battle/eliminationLog.h"
#include "battle/gameConfigs.h"
#include "battle/playerName.h"
#include "content/DifficultyContent.h"
#include "content/StateHash.h"
#include "engine/core/Entity.h"
#include "content/UiBuilders.h"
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

// Remembers the frame in which the battle is built, so that afterStep can leave it out.
void gameReplayRecorder::onCreate() {
  active = this;
  builtInFrame_ = world().time().frameCount();
}

// The input is stored first, so the frame number, the hash and the fall recorded below all refer
// to the frame just stepped.
void gameReplayRecorder::afterStep(float dt) {
  if (!recording || saved_ || world().time().frameCount() == builtInFrame_) return;
  if (!port_) port_.emplace(world());
  replay.frames.push_back(port_->read(dt));
  // Counts from 1, which leaves 0 free to mean "not yet" in startFrame and fallFrame.
  const int frame = int(replay.frames.size());
  gameConfigs* configs = gameConfigs::ins.get();
  // The start button raised the flag during this frame: a replay raises it before the frame.
  if (replay.startFrame == 0 && configs && configs->isStartingGame) replay.startFrame = frame;
  // Stores a hash at frames 250, 500, 750 and so on.
  if (frame % kHashEvery == 0) replay.hashes.emplace_back(frame, stateHash(world()));
  // The fall is taken from the log once; after that the frame and the killer stay fixed.
  if (fallFrame == 0 && eliminationLog::ins) {
    if (const Elimination* fall = eliminationLog::ins->of(playerName(world().prefs()))) {
      fallFrame = frame;
      fallKiller = fall->killer;
    }
  }
  const UIDialogBattleResult* dialog = world().findObjectOfType<UIDialogBattleResult>(true);
  // A placement above 0 marks the dialog as filled in, and so the match as decided.
  if (dialog && dialog->result().placed > 0) {
    replay.ended = true;
    replay.placement = dialog->result().placed;
    replay.kills = dialog->result().kills;
    replay.hashes.emplace_back(frame, stateHash(world()));  // the final state
    save();
  }
}

void gameReplayRecorder::finish() {
  if (!recording || saved_ || replay.frames.empty()) return;
  const int frame = int(replay.frames.size());
  // Avoids a second hash for the same frame: a run of 500 frames already has one from afterStep, a
  // run of 510 gets its last one here.
  if (replay.hashes.empty() || replay.hashes.back().first != frame) replay.hashes.emplace_back(frame, stateHash(world()));
  save();
}

void gameReplayRecorder::onDestroy() {
  // A match left before its end is kept too, as far as it went; the world is being taken down
  // here, so its last stored hash is the periodic one before.
  if (!saved_ && recording && !replay.frames.empty()) save();
  // Cleared only if it still points here; another recorder may have registered itself since.
  if (active.get() == this) active.reset();
}

// saved_ is set before anything can fail, so a failed write is logged and not tried again. Without
// a directory the replay only gets its time stamp and stays in memory.
void gameReplayRecorder::save() {
  saved_ = true;
  replay.createdUnix =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  if (dir.empty()) return;
  const int kept = world().prefs().getInt(kReplaysKeptPref, kDefaultReplaysKept);
  // The preference counts only when pruning is on; with pruning off the file is written whatever
  // the preference says.
  if (prune && kept <= 0) return;
  char name[64];
  std::snprintf(name, sizeof name, "match-%lld", static_cast<long long>(replay.createdUnix));
  std::filesystem::path file = dir / (std::string(name) + std::string(kReplayExtension));
  // Matches saved within the same second get a suffix: match-100, then match-100-2, then
  // match-100-3.
  for (int n = 2; std::filesystem::exists(file); ++n) file = dir / (std::string(name) + "-" + std::to_string(n) + std::string(kReplayExtension));
  if (engine::Result<void> written = writeReplayFile(file, replay); !written) {
    engine::log::warn("replay not saved: " + written.error());
    return;
  }
  // Runs after the write, so the new file is in the directory when the old ones are thinned out.
  if (prune) pruneReplays(dir, kept);
}

// Expects start to come from battleStart before the build; a later snapshot would hold a random
// state the build has already drawn from.
void addGameReplayRecorder(engine::World& world, const BattleSetup& setup, const BattleStart& start) {
  gameReplayRecorder& recorder = world.createEntity("replayRecorder").add<gameReplayRecorder>();
  recorder.dir = setup.replayDir;
  recorder.recording = setup.recordsReplay || !setup.replayDir.empty();
  recorder.prune = setup.pruneReplays;
  Replay& r = recorder.replay;
  r.build = buildId();
  r.seed = start.randomSeed;
  // The player's own robot is added to the computer's.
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
  // The name is stored only if the preference exists, whereas a tutorial match always stores
  // "tut", as 0 when it is unset.
  if (prefs.hasKey("playerName")) r.settings.emplace_back("playerName", prefs.getString("playerName"));
  if (setup.tutorial) r.settings.emplace_back("tut", std::to_string(prefs.getInt("tut", 0)));
}

// Walks back from the fall, adding up frame times until the span is covered or the recording
// begins. With frames of 0.5 s, a fall at frame 30 and a span of 5 s, ten frames are counted and
// playback starts from 20.
ReplayWindowOptions killcamOptions(const Replay& replay, int fallFrame, const std::string& attacker) {
  ReplayWindowOptions options;
  options.toFrame = std::min(fallFrame, int(replay.frames.size()));
  // The game's frames are as long as the window's were: the seconds are counted back frame by frame.
  double seconds = 0;
  int from = options.toFrame;
  while (from > 0 && seconds < kKillcamSeconds) seconds += double(replay.frames[size_t(--from)].frameSeconds);
  options.fromFrame = from;
  options.followRobot = attacker;
  options.endsByItself = true;
  return options;
}

// Needs the dialog, its OK button and that button's parent; if one is missing, nothing is built.
// The buttons are made before the recorder is looked up, so they exist even where they have
// nothing to start.
void addResultReplayButtons(engine::World& world) {
  UIDialogBattleResult* dialog = world.findObjectOfType<UIDialogBattleResult>(true);
  engine::Entity* ok = dialog ? dialog->uibutton.get() : nullptr;
  engine::Entity* panel = ok ? ok->parent() : nullptr;
  if (!panel) return;
  engine::Entity& row = addButtonRow(*panel, "resultButtons", {kBottomCenter, kBottomCenter, {0.0f, 24.0f}, {600.0f, 64.0f}});
  const engine::Ref<UIDialogBattleResult> self(dialog);
  const Place size{kCenter, kCenter, {0.0f, 0.0f}, {200.0f, 64.0f}};
  engine::ui::Button& replay = addButton(row, "replay", "Replay", size, [self] {
    if (self && self->startReplay) self->startReplay();
  });
  engine::ui::Button& killcam = addButton(row, "killcam", "Killcam", size, [self] {
    if (self && self->startKillcam) self->startKillcam();
  });
  replay.entity().setActive(false);  // the dialog shows them when it is filled
  killcam.entity().setActive(false);
  dialog->replayButton = &replay.entity();
  dialog->killcamButton = &killcam.entity();
  // Replay, Killcam, Watch, OK from left to right: the main action stays at the right end.
  if (engine::Entity* watch = dialog->watchButton.get()) watch->setParent(&row, false);
  // Moved last, because the order in which children join the row sets their place in it.
  ok->setParent(&row, false);

  const engine::Ref<gameReplayRecorder> recorder(world.findObjectOfType<gameReplayRecorder>(true));
  if (!recorder || !recorder->recording) return;
  // The recorder is read when the button is pressed, not now, so the request covers the frames
  // recorded up to then.
  dialog->startReplay = [recorder] {
    if (!recorder || recorder->replay.frames.empty()) return;
    ReplayRequest request{recorder->replay, {}};
    request.options.endsByItself = true;
    requestReplay(std::move(request));
  };
  dialog->startKillcam = [recorder] {
    // A fall frame of 0 means the player's robot was never recorded as destroyed, so there is
    // nothing to show.
    if (!recorder || recorder->fallFrame == 0) return;
    requestReplay({recorder->replay, killcamOptions(recorder->replay, recorder->fallFrame, recorder->fallKiller)});
  };
}

}  // namespace kestrune::content
