#pragma once
// Whole seeded matches played headless to their end, as fast as the machine steps them, each
// summed up in a match record (the figures of the result dialog, the final elimination table,
// state hashes for repeatability) and written as one JSON line.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/BattleScene.h"
#include "engine/core/fwd.h"

namespace kestrune::content {

struct SimulationOptions {
  uint64_t seed = 1;        // match i plays matchSeed(seed, i)
  int matches = 1;
  int robots = 0;           // driven robots including the player's; 0: the scene's own count
  std::optional<BattleSetup> setup;  // none: the scene's own tuning (robots still applies)
  int frameCap = 90000;     // frames of 0.02 s after which an unfinished match is given up (30 min)
  int hashEvery = 250;      // frames between two state hashes
  bool autopilot = true;    // the player's robot is driven like a player would drive it
  bool pressStart = true;   // press the start button after frame 1 (a replay presses it itself)
  Difficulty difficulty = Difficulty::normal;  // the computer robots' level, unless setup names one
  // Called after every frame of every match (tests check invariants with it).
  std::function<void(engine::World&, int frame)> afterFrame;
  // Passed on to each match's run (see BattleRunOptions): replays set their preferences and feed
  // their input with them.
  std::function<void(engine::World&)> beforeLoad;
  std::function<float(engine::World&, int frame)> beforeFrame;
  // A replay file of each match goes here when set (named by seed and difficulty).
  std::filesystem::path recordDir;
};

struct EliminationEntry {
  std::string name;
  int kills = 0;  // the table's value (an elimination without kills is entered with 1)
};

struct MatchRecord {
  int match = 0;             // index in its series, from 0
  uint64_t seed = 0;
  int robots = 0;            // driven robots at the drop-in
  bool ended = false;        // the end check decided the match
  bool capped = false;       // the frame cap came first: no placement, no winner
  bool won = false;
  int placement = 0;         // 1 for a win; 0 when not ended
  std::string winner;        // first row of the final table; empty when not ended
  int survivors = 0;         // driven robots alive when the end check decided
  int kills = 0;             // the player's kills
  float damage = 0;          // hit points dealt by the player's bullets
  int experience = 0;
  int maxLevel = 0;          // highest scrap level any robot reached during the match
  int winnerLevel = 0;       // scrap level of the winner's robot at the end; 0 when not ended
  int64_t frames = 0;
  double simulatedSeconds = 0;
  std::vector<EliminationEntry> endTable;                // in the order of elimination
  std::vector<std::pair<int64_t, uint64_t>> stateHashes;  // (frame, hash) every hashEvery frames
  uint64_t finalHash = 0;                                // state hash after the last frame
};

// The seed match `index` (from 0) plays: seed + index, wrapping, so that one match of a series
// is replayed alone with --simulate 1 --seed (seed + index).
uint64_t matchSeed(uint64_t seed, int index);

// Plays match `index` of the series described by options.
MatchRecord playMatch(const SimulationOptions& options, int index);

// One line of JSON without a line break; the same record always gives the same bytes.
std::string toJson(const MatchRecord& record);

// Plays every match of the series and writes one JSON line per match to out. progress, when set,
// is called with (matches done, matches) before the first match and after each one.
void runSimulation(const SimulationOptions& options, std::ostream& out,
                   const std::function<void(int done, int total)>& progress = {});

}  // namespace kestrune::content
