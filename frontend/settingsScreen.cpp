/*
 * Keeps a working copy of the settings, loaded by open and changed by stepping a row or rebinding
 * a key. A successful change goes through apply, which saves the copy, puts it into effect and
 * rewrites the shown values. Rows carry their own functions for reading and stepping a setting, so
 * the screen handles them without knowing what they hold. In onFrame a pending rebind gets the
 * next key; with none pending, the back key closes the screen.
 */
#include "frontend/settingsScreen.h"

#include <algorithm>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "frontend/UIDialogBase.h"
#include "frontend/UIDialogMessage.h"

namespace kestrune {
namespace {

std::string onOff(bool value) { return value ? "On" : "Off"; }
std::string percent(int value) { return std::to_string(value) + "%"; }

// The next value of a list in the direction, staying at its ends.
int stepIn(const std::vector<int>& list, int value, int direction) {
  auto at = std::find(list.begin(), list.end(), value);
  // A value missing from the list counts as its first entry: with 85, 100, 110, a stored 90 steps
  // up to 100 and down to 85.
  size_t i = at == list.end() ? 0 : size_t(at - list.begin());
  if (direction < 0 && i > 0) --i;
  if (direction > 0 && i + 1 < list.size()) ++i;
  return list[i];
}

// The clamp can shorten the last step: 95 stepped up by 10 within 0 to 100 gives 100, and the next
// step down gives 90.
int stepRange(int value, int direction, int low, int high, int by) {
  return std::clamp(value + direction * by, low, high);
}

// The direction is ignored, so either button of the row flips the value.
SettingRow toggle(std::string caption, bool GameSettings::*field) {
  return {std::move(caption), [field](const GameSettings& s) { return onOff(s.*field); },
          [field](GameSettings& s, int) { s.*field = !(s.*field); }, std::nullopt};
}

SettingRow range(std::string caption, int GameSettings::*field, int low, int high, int by) {
  return {std::move(caption), [field](const GameSettings& s) { return percent(s.*field); },
          [=](GameSettings& s, int direction) { s.*field = stepRange(s.*field, direction, low, high, by); }, std::nullopt};
}

SettingRow choice(std::string caption, int GameSettings::*field, std::vector<int> list) {
  return {std::move(caption), [field](const GameSettings& s) { return percent(s.*field); },
          [field, list](GameSettings& s, int direction) { s.*field = stepIn(list, s.*field, direction); }, std::nullopt};
}

// The null step makes settingsScreen::step ignore this row; its key changes through beginRebind
// instead.
SettingRow keyRow(BoundAction action) {
  return {std::string(actionName(action)),
          [action](const GameSettings& s) { return std::string(engine::keyName(s.keys[action])); }, nullptr, action};
}

}  // namespace

std::vector<SettingsPage> settingsPages() {
  SettingsPage sound{"Sound",
                     {range("Master volume", &GameSettings::masterVolume, 0, 100, 10),
                      range("Effects volume", &GameSettings::effectsVolume, 0, 100, 10),
                      toggle("Mute", &GameSettings::muted)}};
  // Unlimited is stored as 0 but stands last in the list, so a step up from 120 reaches it and a
  // step down from it returns to 120.
  SettingRow frameCap{"Frame cap",
                      [](const GameSettings& s) { return s.frameCap == 0 ? std::string("Unlimited") : std::to_string(s.frameCap); },
                      [](GameSettings& s, int direction) { s.frameCap = stepIn({30, 60, 120, 0}, s.frameCap, direction); },
                      std::nullopt};
  // Stepping works on the enumerator's number, so the qualities have to stay numbered 0 to 2 in
  // rising order.
  SettingRow quality{"Effects quality",
                     [](const GameSettings& s) {
                       return std::string(s.quality == Quality::low ? "Low" : s.quality == Quality::medium ? "Medium" : "High");
                     },
                     [](GameSettings& s, int direction) { s.quality = Quality(std::clamp(int(s.quality) + direction, 0, 2)); },
                     std::nullopt};
  SettingsPage display{"Display",
                       {toggle("Full screen (F11, Alt+Enter)", &GameSettings::fullscreen), frameCap,
                        toggle("Vsync", &GameSettings::vsync), quality, choice("UI scale", &GameSettings::uiScale, {85, 100, 110}),
                        toggle("Frame rate counter", &GameSettings::showFps)}};
  SettingsPage controls{"Controls",
                        {keyRow(BoundAction::moveUp), keyRow(BoundAction::moveLeft), keyRow(BoundAction::moveDown),
                         keyRow(BoundAction::moveRight), keyRow(BoundAction::pause),
                         range("Stick size", &GameSettings::stickSize, 75, 125, 5),
                         range("Stick opacity", &GameSettings::stickOpacity, 15, 90, 5),
                         toggle("Swap sticks (left-handed)", &GameSettings::swapSticks),
                         range("Gamepad dead zone", &GameSettings::deadZone, 5, 40, 5)}};
  SettingsPage access{"Accessibility",
                      {toggle("Colour-blind mode", &GameSettings::colourBlind),
                       choice("Text size", &GameSettings::textSize, {100, 115, 130})}};
  return {sound, display, controls, access};
}

void settingsScreen::open() {
  // apply saves the whole copy, so it is loaded anew at each opening; otherwise the first step
  // could write old values over newer stored ones.
  settings_ = GameSettings::load(world().prefs());
  rebinding_.reset();
  if (root) root->setActive(true);
  // The menu's back-key prompt waits while the screen is open.
  UIDialogMessage::isModalShow = true;
  if (message) message->text = "";
  showPage(page_);
}

void settingsScreen::close() {
  rebinding_.reset();
  if (root) root->setActive(false);
  UIDialogMessage::isModalShow = false;
  UIDialogBase::backKeyUsedFrame = world().time().frameCount();
  // Called last, when the root is already off and the modal flag cleared, so the callback may put
  // another panel in front.
  if (onClose) onClose();
}

bool settingsScreen::isOpen() const { return root && root->activeSelf(); }

void settingsScreen::showPage(size_t page) {
  // A page number past the end shows the last page. page_ outlives close, so the screen reopens on
  // the page last shown.
  page_ = std::min(page, pages.empty() ? size_t(0) : pages.size() - 1);
  for (size_t i = 0; i < pageRoots.size(); ++i) {
    if (pageRoots[i]) pageRoots[i]->setActive(i == page_);
  }
  for (size_t i = 0; i < tabCaptions.size(); ++i) {
    if (tabCaptions[i]) tabCaptions[i]->bold = i == page_;
  }
  refresh();
}

void settingsScreen::step(size_t page, size_t row, int direction) {
  // Indices outside the pages and rows without a step function, such as key rows, are ignored
  // before anything changes.
  if (page >= pages.size() || row >= pages[page].rows.size() || !pages[page].rows[row].step) return;
  // Stepping a value gives up a pending rebind, so the next key press isn't taken as its answer.
  rebinding_.reset();
  pages[page].rows[row].step(settings_, direction);
  if (message) message->text = "";
  apply();
}

void settingsScreen::beginRebind(BoundAction action) {
  // Choosing another action while one is waiting simply replaces it.
  rebinding_ = action;
  if (message) message->text = "Press a key for " + std::string(actionName(action)) + " (Escape cancels)";
}

// The mark lapses by itself at the next tick. It still holds after close(), so the Escape that
// closed the screen can be told from one meant for the pause panel.
bool settingsScreen::tookKeyThisFrame() const { return keyTakenTick_ == world().time().tickCount(); }

void settingsScreen::onFrame() {
  if (!isOpen()) return;
  const engine::Input& input = world().input();
  if (rebinding_) {
    const engine::Key key = input.firstPressedKey();
    if (key == engine::Key::count) return;
    // Marked before the key is judged, so Escape and a refused key count as taken too.
    keyTakenTick_ = world().time().tickCount();
    const BoundAction action = *rebinding_;
    // Cleared before the outcome is known: a refused key ends the attempt, and the player has to
    // choose the row again to retry.
    rebinding_.reset();
    if (key == engine::Key::escape) {
      if (message) message->text = "";
      return;
    }
    // An empty string means the key was bound; otherwise the text is the reason for the refusal,
    // and nothing is saved or applied.
    const std::string refused = rebind(settings_.keys, action, key);
    if (message) {
      message->text = refused.empty() ? std::string(actionName(action)) + " is now " + std::string(engine::keyName(key))
                                      : refused;
    }
    if (refused.empty()) apply();
    return;
  }
  if (input.backPressed()) {
    keyTakenTick_ = world().time().tickCount();
    close();
  }
}

void settingsScreen::apply() {
  settings_.save(world().prefs());
  applySettings(world(), settings_);
  // Every wired value is rewritten, as a change need not stay within the row that caused it.
  refresh();
}

void settingsScreen::refresh() {
  // The grid of texts is bounded against the pages in both dimensions, so a layout with fewer or
  // more texts than rows still works.
  for (size_t p = 0; p < values.size() && p < pages.size(); ++p) {
    for (size_t r = 0; r < values[p].size() && r < pages[p].rows.size(); ++r) {
      if (values[p][r]) values[p][r]->text = pages[p].rows[r].value(settings_);
    }
  }
}

}  // namespace kestrune
