#pragma once
// A headless battle: builds the battle scene, steps it and sums up what happened.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "content/BattleScene.h"
#include "engine/core/fwd.h"

namespace kestrune::content {

struct BattleRunOptions {
  uint64_t seed = 1;
  int frames = 3000;                 // frames of kFrameSeconds
  bool pressStart = true;            // press the start button at frame 1
  bool autopilot = false;            // the player's robot (and each body it captures) is played through its joysticks
  std::filesystem::path prefsFile;   // empty: preferences in memory
  std::optional<BattleSetup> setup;  // none: the scene's own tuning (battle.json, arena.json)
  // Where the battle's replay goes (written when the match is decided, or after the last frame);
  // empty: none is recorded.
  std::filesystem::path recordDir;
  // Called once the world exists, before the scene is built (a replay sets its preferences).
  std::function<void(engine::World&)> beforeLoad;
  // Called before every frame; returns the frame's game seconds (a replay feeds its input here).
  // None: frames of kFrameSeconds.
  std::function<float(engine::World&, int frame)> beforeFrame;
  // Called after every frame (tests check invariants with it).
  std::function<void(engine::World&, int frame)> afterFrame;
  // Called after afterFrame; returning true ends the run after that frame (whole matches).
  std::function<bool(engine::World&, int frame)> stopAfterFrame;
};

struct BattleSummary {
  int robotsInPlay = 0;      // robots tagged "robot" at the end
  int destroyed = 0;         // robots recorded in the elimination table
  float zoneRadius = 0;      // world units: radius of the safe zone's volume at the end
  int itemsLeft = 0;         // objects tagged "item" at the end (supply items and drops)
  int idleRobots = 0;        // robots standing on capture points at the end
  int captures = 0;          // robot captures made during the match
  int massCollected = 0;     // scrap mass held by the bodies still in play
  int maxLevel = 0;          // highest curLevel among the robots in play
  int totalLevels = 0;       // curLevel added up over the robots in play
  std::string topOfBoard;    // first row of the top-three board; empty before its first redraw
  std::string playerRobotName;  // name of the player's robot at the end; empty without one
  bool matchStarted = false;    // the countdown ended
  int64_t frames = 0;
  double simulatedSeconds = 0;
  uint64_t seed = 0;
};

constexpr float kFrameSeconds = 0.02f;

BattleSummary runBattle(const BattleRunOptions& options);

// What a world holds now, in summary form (frames, seconds and seed from the world's clock).
BattleSummary summarize(engine::World& world, uint64_t seed);

// One line, e.g.: robots=30 destroyed=0 zone=150 items=40 idle=20 mass=0 levels=0/0 started=1
//   top="#1 Ghost - kills: 0" frames=3000 seconds=60 seed=7
std::string formatSummary(const BattleSummary& summary);

}  // namespace kestrune::content
