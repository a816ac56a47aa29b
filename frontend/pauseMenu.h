#pragma once
// The pause panel of a battle. Escape, the pause key or a gamepad's Start, and the window losing
// its focus, pause the match: the world's clocks stand still (nothing of the match moves or
// counts down, routines on real time wait too) until Resume or the same keys. Settings opens the
// settings screen over it; Leave match asks first and then gives the match up as a loss at the
// current placement, reported like any other result.
//
// Pausing is for the player at play: not before the battle has a player, not once the result is
// shown or while watching.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/fwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/fwd.h"
#include "frontend/GameSettings.h"

namespace kestrune {

class settingsScreen;
class UIDialogBattleResult;

class pauseMenu : public engine::Component {
 public:
  pauseMenu() { runsWhilePaused = true; }

  engine::Ref<engine::Entity> panel;          // the pause panel (Resume, Settings, Leave match)
  engine::Ref<engine::Entity> confirm;        // the leave-match question
  engine::Ref<engine::ui::Text> confirmText;
  engine::Ref<engine::ui::Text> keysHint;     // the keys that resume, as the player bound them
  engine::Ref<settingsScreen> settings;
  engine::Ref<UIDialogBattleResult> result;
  // Whether the match is one the player may pause now (set by the scene: the spectator says no).
  std::function<bool()> mayPause;

  void pause();
  void resume();
  void openSettings();
  void askLeave();
  void cancelLeave();
  void leave();

  void onFrame() override;

 private:
  engine::Key pauseKey_ = engine::Key::p;
  int64_t keysRevision_ = -1;
};

}  // namespace kestrune
