/*
 * Moves between play, the pause panel, the settings and the leave confirmation, with the world's
 * paused flag as the main state. onFrame turns keys and lost focus into these moves, while the
 * other methods show and hide the panels.
 */
#include "frontend/pauseMenu.h"

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Text.h"
#include "frontend/UIDialogBattleResult.h"
#include "frontend/settingsScreen.h"

namespace kestrune {

void pauseMenu::pause() {
  // A repeated call must not bring the panel back over the settings or the confirmation.
  if (world().paused()) return;
  world().setPaused(true);
  if (panel) panel->setActive(true);
  if (confirm) confirm->setActive(false);
  if (keysHint) keysHint->text = "Escape, " + std::string(engine::keyName(pauseKey_)) + " or Start: resume";
}

void pauseMenu::resume() {
  // Settings close first, while still paused: their onClose shows the pause panel again, which is
  // then hidden below.
  if (settings && settings->isOpen()) settings->close();
  if (confirm) confirm->setActive(false);
  if (panel) panel->setActive(false);
  world().setPaused(false);
}

void pauseMenu::openSettings() {
  if (!settings) return;
  if (panel) panel->setActive(false);
  settings->onClose = [self = engine::Ref<pauseMenu>(this)] {
    // Back from the settings to the pause panel while still paused.
    if (self && self->world().paused() && self->panel) self->panel->setActive(true);
  };
  settings->open();
}

void pauseMenu::askLeave() {
  if (!confirm) return;
  // The placement is the number of robots still tagged: with five left, the text says #5.
  const int placement = static_cast<int>(world().findAllWithTag("robot").size());
  if (confirmText) {
    confirmText->text = "Leave the match? It counts as a loss: you are placed #" + std::to_string(placement) + ".";
  }
  if (panel) panel->setActive(false);
  confirm->setActive(true);
}

void pauseMenu::cancelLeave() {
  if (confirm) confirm->setActive(false);
  if (panel) panel->setActive(true);
}

void pauseMenu::leave() {
  // Time runs again and the panels are gone before the result takes over.
  resume();
  if (result) result->leaveMatch();
}

void pauseMenu::onFrame() {
  // Reloads the pause key only when the settings revision has changed, not on every frame.
  if (keysRevision_ != settingsRevision()) {
    keysRevision_ = settingsRevision();
    pauseKey_ = GameSettings::load(world().prefs()).keys[BoundAction::pause];
  }
  const engine::Input& input = world().input();
  const bool key = input.keyPressed(engine::Key::escape) || input.keyPressed(pauseKey_) ||
                   input.keyPressed(engine::Key::gamepadStart);
  if (!world().paused()) {
    // An unset mayPause allows pausing. Lost focus can pause the match but does not resume it.
    const bool allowed = (!result || !result->ended()) && (!mayPause || mayPause());
    if ((key || input.focusLost()) && allowed) pause();
    return;
  }
  // A key press the settings have used, or are waiting for as a new binding, must not also close
  // them.
  if (!key || (settings && (settings->tookKeyThisFrame() || settings->rebinding()))) return;
  // Each press goes back one level: settings, then confirmation, then the pause itself.
  if (settings && settings->isOpen()) {
    settings->close();
  } else if (confirm && confirm->activeSelf()) {
    cancelLeave();
  } else {
    resume();
  }
}

}  // namespace kestrune
