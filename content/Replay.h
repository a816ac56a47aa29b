#pragma once
// Replays: a whole battle kept as its seed, the settings that shape it and the player's input
// frame by frame, with state hashes to prove that playing it again gives the same match.
//
// File layout (little-endian): "KSTRPLAY", u16 format, u32 body length, the body, and a CRC-32 of
// everything before it. The body: build id, seed, robots, difficulty, start frame, autopilot, creation time,
// the result (ended, placement, kills), the settings (key, value), the frame count, the input
// (run-length and delta coded, then deflated) and the (frame, state hash) pairs, the final last.
// Formats 1 and 2 share the layout; they differ in what a frame's flags may say.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "battle/botTuning.h"
#include "engine/core/Time.h"
#include "content/BattleScene.h"
#include "content/PlayerInput.h"
#include "engine/core/fwd.h"
#include "engine/util/Result.h"

namespace kestrune::content {

struct MatchRecord;

// Format 2 keeps the frames the autopilot steered alone as such (see PlayerInput); format 1 kept
// every stick value and still plays.
inline constexpr uint16_t kReplayFormat = 2;
inline constexpr uint16_t kOldestReplayFormat = 1;
inline constexpr std::string_view kReplayExtension = ".kreplay";

// Names the simulation this game runs: its revision and its content data. A replay plays only on
// the build that recorded it.
std::string buildId();

struct Replay {
  uint16_t format = kReplayFormat;     // the format it was read from; always written as kReplayFormat
  std::string build;                    // buildId() of the recording game
  uint64_t seed = 0;
  int robots = 0;                       // driven robots at the drop-in, the player's included
  Difficulty difficulty = Difficulty::normal;
  int startFrame = 2;                   // the start button was pressed before this frame; 0: never
  bool autopilot = false;               // the autopilot played: its decisions are part of the match
  bool tutorial = false;                // the battle had the first-run tutorial built in
  bool fromGame = false;                // recorded by the game itself, in a world that ran before it
  // The clocks and the random source when the battle was built (fromGame only; a fresh world's
  // otherwise).
  engine::Time::Snapshot clock;
  uint64_t randomSeed = 0;
  std::array<uint32_t, 4> randomState{};
  int64_t createdUnix = 0;              // when it was recorded, seconds since 1970
  bool ended = false;                   // the match was decided (not given up)
  int placement = 0;
  int kills = 0;
  std::vector<std::pair<std::string, std::string>> settings;  // preferences the battle reads
  std::vector<PlayerInput> frames;                             // one per frame, from frame 1
  std::vector<std::pair<int64_t, uint64_t>> hashes;            // every few seconds, the final last
};

std::string encodeReplay(const Replay& replay);

// A replay, or why there is none: empty, not a replay, another format, cut short, altered, ...
engine::Result<Replay> decodeReplay(std::string_view bytes);
engine::Result<Replay> readReplayFile(const std::filesystem::path& file);
// Written to a temporary file beside it, then renamed: a crash never leaves half a replay.
engine::Result<void> writeReplayFile(const std::filesystem::path& file, const Replay& replay);

// Records one battle: the player's input after every frame, then the replay of its record.
class ReplayRecorder {
 public:
  ReplayRecorder(int robots, Difficulty difficulty, bool autopilot)
      : robots_(robots), difficulty_(difficulty), autopilot_(autopilot) {}
  void afterFrame(engine::World& world, float frameSeconds);
  // The replay of the finished match: its seed, result and hashes from the record.
  Replay finish(const MatchRecord& record) const;
  // finish() written to dir as <seed>-<difficulty>.kreplay; a failure is logged, never fatal.
  void save(const MatchRecord& record, const std::filesystem::path& dir) const;

 private:
  int robots_;
  Difficulty difficulty_;
  bool autopilot_;
  std::optional<PlayerInputPort> port_;
  std::vector<PlayerInput> frames_;
  std::vector<std::pair<std::string, std::string>> settings_;
};

// The battle a replay plays: the scene's tuning with the recorded robots, level and tutorial.
BattleSetup replaySetup(const Replay& replay);
// Sets a fresh world up as the recorded battle's was before it was built: the preferences it
// reads and, for the game's own recordings, the clocks and the random source.
void prepareReplayWorld(engine::World& world, const Replay& replay);

struct ReplayCheck {
  bool matched = false;       // every stored hash and the final one matched
  int hashesChecked = 0;
  std::string error;          // where the match parted from the recording; empty when matched
  std::string resultLine;     // the match's JSON line, as --simulate prints it
};
// Plays the replay headless from its input alone and compares every stored hash.
ReplayCheck verifyReplay(const Replay& replay);

// The replays in a directory, newest first, with the decoded ones' results. A file that cannot be
// read is listed too, with its error and the time it was last written as its date.
struct ReplayEntry {
  std::filesystem::path file;
  Replay replay;      // frames left out; only createdUnix when the file cannot be read
  std::string error;  // why the file cannot be played; empty when it can
};
std::vector<ReplayEntry> listReplays(const std::filesystem::path& dir);
// Removes the oldest replays of the directory (as listReplays orders them) until at most keep are
// left.
void pruneReplays(const std::filesystem::path& dir, int keep);

}  // namespace kestrune::content
