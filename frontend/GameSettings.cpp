/*
 * Moves the settings between the preferences store, a GameSettings value and the engine systems
 * that act on them. Loading starts from the defaults and replaces a field only when the stored
 * value passes that field's check, so what comes back is in range. Load and save each spell out
 * the key names, and the two lists must agree. Applying pushes the values out and raises a
 * process-wide counter, so a screen can notice a change by comparing numbers. At start the old
 * colour-blind key is moved first, so the load already sees it.
 */
#include "frontend/GameSettings.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <initializer_list>

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/platform/DesktopSticks.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/system/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/util/Log.h"

namespace kestrune {
namespace {

using engine::Key;

// A stored INT_MIN would look the same as a wrong type; no check below accepts it, so it is
// refused either way.
constexpr int kUnset = INT_MIN;  // what an int getter returns for a key of another type
int64_t revision = 0;

std::string keyOf(std::string_view name) { return std::string(settingsKeys::kPrefix) + std::string(name); }

void unreadable(std::string_view name, std::string_view why) {
  engine::log::warn("settings: " + keyOf(name) + " " + std::string(why) + "; using its default");
}

// A whole number the check accepts, else the default (with a log line when a value was there).
void readInt(const engine::Prefs& prefs, std::string_view name, int& value, const std::function<bool(int)>& valid) {
  const std::string key = keyOf(name);
  // A missing key is normal, as on a first run, and leaves the default without a log line.
  if (!prefs.hasKey(key)) return;
  const int stored = prefs.getInt(key, kUnset);
  if (stored == kUnset) return unreadable(name, "is not a whole number");
  if (!valid(stored)) return unreadable(name, "holds " + std::to_string(stored) + ", which is out of range");
  value = stored;
}

void readBool(const engine::Prefs& prefs, std::string_view name, bool& value) {
  // The current value goes in as the number, so a missing or refused key hands the same value
  // back.
  int stored = value ? 1 : 0;
  readInt(prefs, name, stored, [](int v) { return v == 0 || v == 1; });
  value = stored == 1;
}

std::function<bool(int)> within(int low, int high) {
  return [low, high](int v) { return v >= low && v <= high; };
}

std::function<bool(int)> oneOf(std::initializer_list<int> allowed) {
  // Copied into a vector because an initializer_list does not own its elements, and the returned
  // function can outlive them.
  return [values = std::vector<int>(allowed)](int v) { return std::find(values.begin(), values.end(), v) != values.end(); };
}

// Indexed by BoundAction, so the order must follow the enum. An action added there without a name
// here still compiles and gets an empty one.
constexpr std::array<std::string_view, size_t(BoundAction::count)> kActionNames{"Move up", "Move left", "Move down",
                                                                               "Move right", "Pause"};
// Same order again. These are the stored names: changing one makes load miss the player's saved
// binding.
constexpr std::array<std::string_view, size_t(BoundAction::count)> kActionKeys{"keyMoveUp", "keyMoveLeft", "keyMoveDown",
                                                                              "keyMoveRight", "keyPause"};

}  // namespace

std::string_view actionName(BoundAction action) {
  const auto i = size_t(action);
  return i < kActionNames.size() ? kActionNames[i] : std::string_view("?");
}

bool reservedKey(Key key) {
  switch (key) {
    case Key::escape:
    case Key::enter:
    case Key::backspace:
    case Key::tab:
    case Key::left:
    case Key::right:
    case Key::up:
    case Key::down:
    case Key::f11:
    case Key::alt:
    case Key::gamepadStart:
    // Not a key but the end of the enum; load also treats it as the answer for a name that matches
    // no key.
    case Key::count: return true;
    default: return false;
  }
}

std::string rebind(KeyBindings& bindings, BoundAction action, Key key) {
  const auto target = size_t(action);
  if (target >= bindings.keys.size()) return "There is no such action.";
  if (reservedKey(key)) return std::string(engine::keyName(key)) + " keeps its own meaning and cannot be bound.";
  for (size_t i = 0; i < bindings.keys.size(); ++i) {
    // The action's own slot is skipped, so binding it to the key it already has succeeds.
    if (i != target && bindings.keys[i] == key) {
      return std::string(engine::keyName(key)) + " is already bound to " + std::string(kActionNames[i]) + ".";
    }
  }
  bindings.keys[target] = key;
  return {};
}

GameSettings GameSettings::load(const engine::Prefs& prefs) {
  GameSettings s;
  const auto percent = within(0, 100);
  readInt(prefs, "masterVolume", s.masterVolume, percent);
  readInt(prefs, "effectsVolume", s.effectsVolume, percent);
  readBool(prefs, "muted", s.muted);
  readBool(prefs, "fullscreen", s.fullscreen);
  readInt(prefs, "windowWidth", s.windowWidth, within(320, 16384));
  readInt(prefs, "windowHeight", s.windowHeight, within(240, 16384));
  readInt(prefs, "frameCap", s.frameCap, oneOf({0, 30, 60, 120}));
  readBool(prefs, "vsync", s.vsync);
  // Read as an int and checked against 0 to 2 before the cast, so the enum holds one of its named
  // levels.
  int quality = int(s.quality);
  readInt(prefs, "quality", quality, within(0, 2));
  s.quality = Quality(quality);
  readInt(prefs, "uiScale", s.uiScale, oneOf({85, 100, 110}));
  readBool(prefs, "showFps", s.showFps);
  readInt(prefs, "stickSize", s.stickSize, within(75, 125));
  readInt(prefs, "stickOpacity", s.stickOpacity, within(15, 90));
  readBool(prefs, "swapSticks", s.swapSticks);
  readInt(prefs, "deadZone", s.deadZone, within(5, 40));
  readBool(prefs, "colourBlind", s.colourBlind);
  readInt(prefs, "textSize", s.textSize, oneOf({100, 115, 130}));

  // Keys by name; each must name a key the player may bind. Two actions on one key (a store
  // written by hand) give the default keys back.
  KeyBindings stored;
  // An entry that is missing or refused keeps that action's default, which can then clash with a
  // stored one. With an unreadable move-up (left on W) and move-left stored as W, both hold W and
  // the pair check below catches it.
  for (size_t i = 0; i < kActionKeys.size(); ++i) {
    const std::string key = keyOf(kActionKeys[i]);
    if (!prefs.hasKey(key)) continue;
    const std::string name = prefs.getString(key, "");
    const Key bound = engine::keyNamed(name);
    if (bound == Key::count || reservedKey(bound)) {
      unreadable(kActionKeys[i], "cannot hold the key '" + name + "'");
      continue;
    }
    stored.keys[i] = bound;
  }
  for (size_t i = 0; i < stored.keys.size(); ++i) {
    for (size_t j = i + 1; j < stored.keys.size(); ++j) {
      if (stored.keys[i] == stored.keys[j]) {
        engine::log::warn("settings: two actions share " + std::string(engine::keyName(stored.keys[i])) +
                          "; using the default keys");
        // `s.keys` has not been touched yet, so only the bindings go back to their defaults; the
        // other settings read above are kept.
        return s;
      }
    }
  }
  s.keys = stored;
  return s;
}

// Writes the values unchecked; one outside its range is dropped for the default at the next load.
void GameSettings::save(engine::Prefs& prefs) const {
  auto put = [&prefs](std::string_view name, int value) { prefs.setInt(keyOf(name), value); };
  put("masterVolume", masterVolume);
  put("effectsVolume", effectsVolume);
  put("muted", muted ? 1 : 0);
  put("fullscreen", fullscreen ? 1 : 0);
  put("windowWidth", windowWidth);
  put("windowHeight", windowHeight);
  put("frameCap", frameCap);
  put("vsync", vsync ? 1 : 0);
  put("quality", int(quality));
  put("uiScale", uiScale);
  put("showFps", showFps ? 1 : 0);
  put("stickSize", stickSize);
  put("stickOpacity", stickOpacity);
  put("swapSticks", swapSticks ? 1 : 0);
  put("deadZone", deadZone);
  put("colourBlind", colourBlind ? 1 : 0);
  put("textSize", textSize);
  for (size_t i = 0; i < kActionKeys.size(); ++i) {
    // Stored by name, not by enum number, so reordering Key does not change what a saved binding
    // means.
    prefs.setString(keyOf(kActionKeys[i]), engine::keyName(keys.keys[i]));
  }
}

float particleDensity(Quality quality) {
  switch (quality) {
    case Quality::low: return 0.3f;
    case Quality::medium: return 0.6f;
    case Quality::high: break;
  }
  // High, and a value outside the enum, emit everything.
  return 1.0f;
}

void applySettings(engine::World& world, const GameSettings& settings) {
  // The two volumes multiply: master 50 and effects 80 give 0.5 * 0.8 = 0.4. Muting overrides the
  // product but leaves both volumes as they are, so unmuting restores them.
  const float gain = settings.muted ? 0.0f : float(settings.masterVolume) / 100.0f * float(settings.effectsVolume) / 100.0f;
  world.ensureSystem<engine::AudioSystem>().gain = gain;
  // This and the two scales below are statics, so they hold for the whole process and not just for
  // this world.
  engine::ParticleEmitter::density = particleDensity(settings.quality);
  engine::ui::Canvas::userScale = float(settings.uiScale) / 100.0f;
  engine::ui::Text::sizeScale = float(settings.textSize) / 100.0f;
  // A reference, so the assignments change the event system's own keys. The pause key is not among
  // them.
  engine::MoveKeys& move = engine::ui::EventSystem::of(world).moveKeys;
  move.up = settings.keys[BoundAction::moveUp];
  move.left = settings.keys[BoundAction::moveLeft];
  move.down = settings.keys[BoundAction::moveDown];
  move.right = settings.keys[BoundAction::moveRight];
  engine::system::setTargetFrameRate(settings.frameCap);
  engine::system::setDisplaySettings({settings.fullscreen, settings.vsync, float(settings.deadZone) / 100.0f});
  // Raised last, so code that sees a new number finds the new values in place. It rises even when
  // nothing differs.
  ++revision;
}

void adoptOldSettings(engine::Prefs& prefs) {
  constexpr std::string_view kOldColourBlind = "colourBlind";
  if (!prefs.hasKey(kOldColourBlind)) return;
  const std::string key = keyOf("colourBlind");
  // A value under the new key wins over the old one. Other non-zero numbers become 1, since
  // readBool refuses anything but 0 and 1.
  if (!prefs.hasKey(key)) prefs.setInt(key, prefs.getInt(kOldColourBlind, 0) != 0 ? 1 : 0);
  // Removed only after the new key is written, so stopping in between loses nothing: the next
  // start finds both and just drops this one.
  prefs.deleteKey(kOldColourBlind);
}

GameSettings applyStoredSettings(engine::World& world) {
  adoptOldSettings(world.prefs());
  const GameSettings settings = GameSettings::load(world.prefs());
  applySettings(world, settings);
  return settings;
}

void toggleFullscreen(engine::World& world) {
  // Works on a fresh load, so changes a caller holds unsaved are not included. A copy loaded
  // earlier still has the old full-screen value and would undo the toggle if saved afterwards.
  GameSettings settings = GameSettings::load(world.prefs());
  settings.fullscreen = !settings.fullscreen;
  settings.save(world.prefs());
  applySettings(world, settings);
}

int64_t settingsRevision() { return revision; }

}  // namespace kestrune
