#pragma once
// The battle scene's match constants, phase flags, the player's current robot and the three kill
// tables keyed by robot name, with the top-three board drawn from the live table every second.
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "battle/botTuning.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/ui/fwd.h"
#include "engine/util/OrderedMap.h"

namespace kestrune {

class robotController;

class gameConfigs : public engine::Component {
 public:
  static engine::Ref<gameConfigs> ins;  // set on creation

  float FirstAmmo = 100;         // ammunition of a robot that starts as player or ai
  float MaxShild = 200;          // shield cap: the scale of the HUD's shield bar
  int healthGiveAmount = 20;     // hit points restored by one supply item
  bool isGameStarted = false;    // the match runs: zone shrinks, turrets fire
  bool isStartingGame = false;   // the start button was pressed: countdown, bots think, names freeze
  engine::OrderedMap<std::string, int> inGameTable;     // live kills; zeroed on elimination
  std::vector<engine::Ref<engine::ui::Text>> uiInGameTable;  // the board's rows (at least three)
  engine::Ref<engine::ui::Text> playerTable;            // the player's own row under the board
  // The player's row stands out in this colour wherever it is; the other rows keep the colour
  // they were built with.
  glm::vec4 playerRowColour{0.0f, 1.0f, 1.0f, 1.0f};
  engine::OrderedMap<std::string, int> endTable;        // eliminations in order, with their kills
  engine::OrderedMap<std::string, int> endkills;        // total kills, never reset after registration
  engine::Ref<engine::Entity> playerBot;                // the player's current robot
  int captures = 0;                                      // robot captures made in this match (for summaries)
  // Driven robots still standing when the player's robot fell, whatever body it was: the player's
  // placement is one more. -1 while the player's robot stands.
  int standingAtPlayerFall = -1;
  BotTuning bots;                                        // the computer robots' tuning at this match's difficulty

  // The difficulty's tuning for a robot about to act: null unless it is a computer robot, so the
  // player's own robot (and the autopilot driving it) plays the same at every level.
  static const BotTuning* botTuningFor(const robotController* robot);
  // True for the player's current robot.
  static bool isPlayerRobot(const engine::Entity* robot);

  void onCreate() override;
  void onFirstFrame() override;

  // Registers a robot with 0 kills in the live and the total table (overwriting earlier counts).
  void setBotName(const std::string& name);
  // One kill for the robot that fired; a name never registered is only registered.
  void addkills(const std::string& name);
  // Records an elimination. A name without a total (never registered) counts as 0 kills.
  void KilledBot(const std::string& name);
  // A robot is being destroyed: when it is the player's, counts the driven robots left standing
  // (robots tagged "robot" not being destroyed themselves; idle robots do not count).
  void robotFell(const engine::Entity& robot);
  // Redraws the top-three board and the player's own row.
  void showingame();

  // One row of a kill board, at 1-based `place`: "#2 Name - kills: 3". A computer robot's
  // nickname is shown without its "-number" suffix.
  static std::string boardRow(size_t place, const std::string& name, int kills);
  // The same into `out`, reusing its storage.
  static void writeBoardRow(std::string& out, size_t place, std::string_view name, int kills);

 private:
  std::vector<glm::vec4> rowColours_;  // each board row's own colour, as built
};

}  // namespace kestrune
