#pragma once
// The battle scene (build index 2): match rules with their board, the robot catalogue, the
// camera, the HUD, the arena with its safe zone, and the drop-in of the robots.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "battle/botTuning.h"
#include "content/ArenaContent.h"
#include "engine/core/fwd.h"

namespace kestrune::content {

constexpr int kBattleSceneIndex = 2;

// Tuning of the scene, from content/data/battle.json.
struct BattleSetup {
  std::string playerRobot;     // template name of the player's robot
  int computerRobots = 0;      // computer robots dropped in besides the player's
  float arenaMin = 0;          // world units: robots are placed in [arenaMin, arenaMax] on x and z
  float arenaMax = 0;
  glm::vec3 cameraOffset{0.0f};  // world units: camera minus followed robot
  glm::vec3 cameraEuler{0.0f};   // degrees
  ZoneTuning zone;               // from content/data/arena.json
  // Builds the first-run tutorial, which runs while the preference "tut" is 0. The game's scene
  // set has it; headless matches and tools play plain battles without it.
  bool tutorial = false;
  // Adds the autopilot, which plays the player's robot through its joysticks (headless runs of the
  // whole scene flow); the game itself never has it.
  bool autopilot = false;
  // How the computer robots play; none: the level kept in the preferences store.
  std::optional<Difficulty> difficulty;
  // The game's replay recorder is part of the battle (also, inert, in the replays it made), and
  // writes each match into replayDir when that is set.
  bool replaySlot = false;
  std::filesystem::path replayDir;
  // The recorder keeps the match in memory (for the result dialog's replay) also without a
  // replayDir.
  bool recordsReplay = false;
  // The game's own directory keeps the newest replays only (the "replaysKept" preference); one
  // named on the command line keeps every replay written into it.
  bool pruneReplays = true;
};

// The embedded battle.json; an unreadable file gives the logged reason and an empty setup.
BattleSetup battleSetup();

void registerBattleScene(engine::World& world);
// The same scene with other tuning (tests and tools).
void registerBattleScene(engine::World& world, const BattleSetup& setup);

}  // namespace kestrune::content
