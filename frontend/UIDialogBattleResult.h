#pragma once
// The match result dialog of the battle scene: a modal dialog that checks once a second whether
// the match is over (the player's robot is the only driven robot left, or it is gone), completes
// the elimination table, shows the placement, kills, damage, experience and the final table,
// offers the "video" advertisement and leaves the battle through scene 0 when OK is pressed.
//
// The dialog's object is active from the scene's start (its check is scheduled before its first
// frame) and stays out of view until ShowProcess moves it to its place.
#include <functional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/ui/fwd.h"
#include "frontend/UIDialogBase.h"

namespace kestrune {

class uihelperScript;

// What a finished match is reported with.
struct BattleOutcome {
  bool won = false;
  int placed = 0;     // 1 for a win
  int kills = 0;
  float damage = 0;   // hit points dealt by the player's bullets
  int xp = 0;
};

class UIDialogBattleResult : public UIDialogBase {
 public:
  UIDialogBattleResult();

  engine::Ref<uihelperScript> uiHS;           // the battle HUD: kill text and damage total
  engine::Ref<engine::ui::Text> textTitle;
  glm::vec4 victoryColour{0.0f, 1.0f, 0.0f, 1.0f};  // the title's colour on a win
  glm::vec4 placedColour{1.0f, 138.0f / 255.0f, 98.0f / 255.0f, 1.0f};  // and on a placement
  engine::Ref<engine::ui::Text> kills;
  engine::Ref<engine::ui::Text> damage;
  engine::Ref<engine::ui::Text> userxp;
  std::vector<engine::Ref<engine::Entity>> uis;  // animated in one after another
  engine::Ref<engine::Entity> uibutton;          // the OK button, shown when the dialog is filled
  engine::Ref<engine::Entity> showvideo;         // declared; not used
  engine::Ref<engine::Entity> watchButton;       // "Watch", shown beside OK after a loss
  engine::Ref<engine::Entity> replayButton;      // "Replay", shown when startReplay is set
  engine::Ref<engine::Entity> killcamButton;     // "Killcam", shown after a fall to a robot's fire
  std::vector<engine::Ref<engine::ui::Text>> UIendtable;  // rows of the final table

  // Where the finished match is handed to the server's match report: called once, when the end
  // check has filled and shown the dialog. Set by the scene's online part; empty sends nothing.
  std::function<void(const BattleOutcome&)> sendMatchReport;

  // The end check, a repeating call: first 5 s after the first frame, then every second.
  void checkendgame();
  // Fills title, kills, damage, experience, animations, OK button and the final table.
  void Reset();
  void showEndTable();
  // Shows the result without the end check (available to the scene).
  void _Show(bool won);
  // Leaves the battle: scene 0 at once, with the loader's target set to the menu.
  void OnButtonOk();
  // "Watch": the dialog steps aside while `startWatching` follows the match that goes on; the
  // figures shown stay as they are. ShowAgain brings it back.
  std::function<void()> startWatching;
  void OnButtonWatch();
  void ShowAgain();
  // "Replay" plays the match just decided and "Killcam" the seconds before the player's robot
  // fell, from the side of the robot that destroyed it. The scene sets them where the match is
  // recorded; the dialog waits, unchanged, while they play.
  std::function<void()> startReplay;
  std::function<void()> startKillcam;
  // The player's robot fell to a robot's fire (not to the zone, nor given up).
  bool fellToRobot() const;
  // Leave match: the player gives up now, placed behind every robot still standing, and the
  // loss is reported like any other result before the battle is left for the menu.
  void leaveMatch();
  bool ended() const { return isEnded; }

  // The figures of the last Reset.
  const BattleOutcome& result() const { return result_; }

  void update() override;
  void onFirstFrame() override;

 private:
  // Title, kills, damage, experience and result_ from the match as it stands.
  void fillFigures();

  bool GameWin = false;
  bool gameStarted = false;
  bool isEnded = false;
  int placed = 0;
  BattleOutcome result_;
  std::vector<engine::Entity*> robots_;  // the end check's list, kept between checks
};

}  // namespace kestrune
