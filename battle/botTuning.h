#pragma once
// How the computer robots fight and choose where to go, set per match by its difficulty. The
// defaults are the Normal level; content/data/difficulty.json holds every level's values. The
// player's robot (also on the autopilot) never reads them.
#include <optional>
#include <string_view>

namespace kestrune {

enum class Difficulty { easy = 0, normal = 1, hard = 2 };

// "easy", "normal", "hard"; none for any other text.
std::optional<Difficulty> parseDifficulty(std::string_view name);
std::string_view difficultyName(Difficulty level);

// What the levels change is how hard the computer robots are on the player's robot; how they
// fight one another stays the same, so a match runs its usual course around the player.
struct BotTuning {
  float reactionSeconds = 0;   // a turret holds its fire this long after choosing the player's robot
  float aimTurnRate = 4.0f;    // radians per second a turret turns toward the player's robot
  float spreadDegrees = 30.0f; // bullets at the player's robot leave within this yaw and roll
  // -1: targets and goals prefer any other robot to the player's; 0: no preference (nearest
  // target, last robot seen); 1: the player's robot first whenever it is in range or in sight.
  int playerFocus = 0;
  double decisionSeconds = 10; // seconds between two timed decisions of where to go
  float itemChance = 0.05f;    // decision draws up to this seek a supply item in sight ...
  float safeChance = 0.45f;    // ... up to this a spot in the safe zone, the rest a robot in sight
};

}  // namespace kestrune
