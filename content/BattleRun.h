#pragma once
// A headless battle: builds the battle scene, steps it and sums up what happened.
#include <cstdint>
#include <filesystem>
#include <string>

namespace kestrune::content {

struct BattleRunOptions {
  uint64_t seed = 1;
  int frames = 3000;                 // frames of kFrameSeconds
  bool pressStart = false;           // press the start button at frame 1
  std::filesystem::path prefsFile;   // empty: preferences in memory
};

struct BattleSummary {
  int robotsInPlay = 0;      // robots tagged "robot" at the end
  std::string topOfBoard;    // first row of the top-three board; empty before its first redraw
  std::string playerRobotName;  // name of the player's robot at the end; empty without one
  int64_t frames = 0;
  double simulatedSeconds = 0;
  uint64_t seed = 0;
};

constexpr float kFrameSeconds = 0.02f;

BattleSummary runBattle(const BattleRunOptions& options);

// One line: robots=10 top="#1 Ghost - kills: 0" frames=3000 seconds=60 seed=7
std::string formatSummary(const BattleSummary& summary);

}  // namespace kestrune::content
