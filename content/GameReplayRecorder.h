#pragma once
// The game's own replays: the battle holds a recorder that, after every frame the game steps,
// keeps the player's input and the state hashes, and writes the match into the replay directory
// when it is decided (or left), keeping the newest replays only. The clocks and the random source
// are taken when the battle is built, since the game's world ran the menu before it.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "content/BattleScene.h"
#include "content/PlayerInput.h"
#include "content/Replay.h"
#include "content/ReplayWindow.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"

namespace kestrune::content {

// How many replays the game keeps, a preference; 0 records none.
inline constexpr const char* kReplaysKeptPref = "replaysKept";
inline constexpr int kDefaultReplaysKept = 20;

struct BattleStart {
  engine::Time::Snapshot clock;
  uint64_t randomSeed = 0;
  std::array<uint32_t, 4> randomState{};
};
// The clocks and the random source now (before the battle's build draws from it).
BattleStart battleStart(engine::World& world);

class gameReplayRecorder : public engine::Component {
 public:
  static engine::Ref<gameReplayRecorder> active;  // the battle's recorder, while there is one

  Replay replay;                 // the header, then the frames and hashes as they come
  bool recording = false;        // off: inert (a replay of a replay records nothing)
  std::filesystem::path dir;     // where the match is written; empty: it is kept in memory only
  // The frame (of the replay's own count) in which the player's robot was destroyed, and the
  // robot credited with it (empty: the zone); 0 while it stands.
  int fallFrame = 0;
  std::string fallKiller;
  bool prune = true;             // keep only the newest replaysKept files in dir

  void onCreate() override;
  void onDestroy() override;
  // After each frame the game stepped with dt game seconds.
  void afterStep(float dt);
  // The run stops here without a result (a headless battle's last frame): the state hash of the
  // last frame closes the replay, which is written now.
  void finish();
  // The match was decided (or left): the replay is complete.
  bool saved() const { return saved_; }

 private:
  void save();
  std::optional<PlayerInputPort> port_;
  int64_t builtInFrame_ = 0;  // the frame that built the battle: the battle's own frames follow it
  bool saved_ = false;
};

void addGameReplayRecorder(engine::World& world, const BattleSetup& setup, const BattleStart& start);

// The killcam of a complete replay: the last kKillcamSeconds of game time before the player's
// robot fell, the camera on the robot that destroyed it.
ReplayWindowOptions killcamOptions(const Replay& replay, int fallFrame, const std::string& attacker);

// The result dialog's "Replay" and "Killcam", in one row with its other buttons. Built in every
// battle that has the recorder's slot (the replays of the game's matches too, so that both build
// the same objects); the buttons only act where the recorder records.
void addResultReplayButtons(engine::World& world);

}  // namespace kestrune::content
