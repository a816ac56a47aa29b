#pragma once
// The first-run tutorial of the battle scene. While "tut" is 0 it hides the regular battle, shows
// its own overlay and walks the player through four steps: a welcome, taking over another robot
// with the move control, destroying an enemy robot with the aim control, and a farewell. The last
// tap stores "tut" = 1 and goes back to the main menu through the loader. Enter and Space
// continue as a tap does, and a hint says so while they do. With "tut" set it
// removes its overlay and its own object (with the tutorial's robots and markers) on creation.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/fwd.h"
#include "engine/ui/fwd.h"

namespace kestrune {

class tutBattleScript : public engine::Component {
 public:
  static constexpr double kZoneDelay = 0.5;  // seconds of game time before disablezone goes
  static constexpr int kMenuScene = 1;
  // The enemy of step 3 stands beside the robot just taken over, whose turret fires on its own:
  // it keeps a shield no bullet wears down until the player has used the aim control, so the step
  // is not over before the player has read it.
  static constexpr float kLessonShield = 1e9f;

  engine::Ref<engine::Entity> ongameTut;             // the overlay: text panel and hint arrows
  engine::Ref<engine::ui::Text> tuttext;             // the current step's text
  std::vector<engine::Ref<engine::Entity>> disables;  // parts of the regular battle, hidden at the start
  engine::Ref<engine::Entity> disablezone;           // hidden half a second after the start
  engine::Ref<engine::ui::CanvasGroup> otherui;      // the regular HUD, transparent for the whole tutorial
  // Shown at step 2; at step 3 entries 0, 3 and 2 are hidden again and entry 1 (the robot taken
  // over) stays as it is, so at least four entries.
  std::vector<engine::Ref<engine::Entity>> step2;
  std::vector<engine::Ref<engine::Entity>> step3;    // shown at step 3, hidden at step 4
  engine::Ref<engine::Entity> playerbot;             // the robot the player starts in
  engine::Ref<engine::Entity> enemybot;              // the robot to destroy in step 3

 private:
  bool cantapp = false;     // a tap advances the tutorial
  bool canchange = false;   // taking over another robot advances it
  bool candestroy = false;  // destroying enemybot advances it
  int laststep = 0;         // the step whose set-up ran last; 0 before the first
  int tutstep = 0;          // the current step, 1 to 5

 public:
  engine::Ref<engine::Entity> arrowleft;         // points at the move control
  engine::Ref<engine::Entity> arrowright;        // points at the aim control
  engine::Ref<engine::ui::Joystick> leftjoy;     // the move control
  engine::Ref<engine::ui::Joystick> rightjoy;    // the aim control
  engine::Ref<engine::Entity> taphint;           // "tap to continue", shown while a tap advances

  void onCreate() override;
  void onFrame() override;

  int step() const { return tutstep; }

  // A tap, Enter or Space in this frame: the press that moves the lesson on.
  bool continuePressed() const;
  // A replay gives the recorded presses instead of the input's, from this frame on.
  void playContinue(bool pressed) {
    replayed_ = true;
    replayedPress_ = pressed;
  }

 private:
  engine::Routine hidezone();
  void setUpStep(int step);
  // Step 3: once the aim control has been held, the enemy's lesson shield goes.
  void watchAim();

  bool aimed_ = false;      // the aim control has been used in step 3
  bool shielded_ = false;   // the enemy wears the lesson shield
  float enemyShield_ = 0;   // the enemy's own shield, given back once the player aims
  bool replayed_ = false;   // a replay plays the presses
  bool replayedPress_ = false;
};

}  // namespace kestrune
