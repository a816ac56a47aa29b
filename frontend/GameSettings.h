#pragma once
// The player's settings: sound, display, controls and accessibility. Each one is a preferences
// key with a default; the game reads them once at start and applies a change the moment it is
// made, so nothing waits for a restart. A stored value that cannot be read (another type, out of
// its range) falls back to its default with one log line.
//
// None of them changes how a match plays: they reach what is heard, drawn and pressed only, so a
// seeded match is the same with any of them.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/fwd.h"
#include "engine/input/Input.h"

namespace kestrune {

// The actions whose key the player can change.
enum class BoundAction : int32_t { moveUp = 0, moveLeft, moveDown, moveRight, pause, count };

// One key per action.
struct KeyBindings {
  std::array<engine::Key, size_t(BoundAction::count)> keys{engine::Key::w, engine::Key::a, engine::Key::s,
                                                          engine::Key::d, engine::Key::p};
  engine::Key operator[](BoundAction action) const { return keys[size_t(action)]; }
  bool operator==(const KeyBindings&) const = default;
};

// What the player reads beside a key ("Move up").
std::string_view actionName(BoundAction action);

// Keys that keep their fixed meaning whatever the bindings: Escape (back and pause), the arrows
// (walking), Enter, Tab (next robot while watching), F11 and Alt (full screen), Start.
bool reservedKey(engine::Key key);

// Puts `key` on `action`. Refuses (and changes nothing) when the key is reserved or already
// bound to another action; the message says why. Empty on success.
std::string rebind(KeyBindings& bindings, BoundAction action, engine::Key key);

enum class Quality : int32_t { low = 0, medium = 1, high = 2 };

struct GameSettings {
  // Sound, percent.
  int masterVolume = 100;
  int effectsVolume = 100;
  bool muted = false;
  // Display.
  bool fullscreen = false;
  int windowWidth = 1280;   // screen pixels of the window when not full screen
  int windowHeight = 720;
  int frameCap = 60;        // frames per second: 30, 60, 120, or 0 for no cap
  bool vsync = false;
  Quality quality = Quality::high;
  int uiScale = 100;        // percent: 85, 100, 110
  bool showFps = false;     // the frame-rate counter
  // Controls.
  KeyBindings keys;
  int stickSize = 100;      // percent of the sticks' standard size: 75 to 125
  int stickOpacity = 45;    // percent: 15 to 90
  bool swapSticks = false;  // move stick on the right, aim stick on the left
  int deadZone = 15;        // percent of a gamepad stick's travel that counts as centred: 5 to 40
  // Accessibility.
  bool colourBlind = false;  // teams told apart by shape and outline, not by colour alone
  int textSize = 100;        // percent: 100, 115, 130

  // The stored settings; absent keys give the defaults, unreadable ones too (with a log line).
  static GameSettings load(const engine::Prefs& prefs);
  // Stores every setting (each write is durable on its own).
  void save(engine::Prefs& prefs) const;

  bool operator==(const GameSettings&) const = default;
};

// Preferences keys (all start with "settings.").
namespace settingsKeys {
inline constexpr std::string_view kPrefix = "settings.";
}

// Hands the settings to what they change in this world and process: the sound gain, the
// particle density, the UI and text scale, the move keys, the frame cap, and the display settings
// the main loop gives its window. Also counts a revision, so screens built from the settings
// (sticks, markers, the frame-rate counter) restyle themselves.
void applySettings(engine::World& world, const GameSettings& settings);
// load + apply, for the start of the game (after adoptOldSettings).
GameSettings applyStoredSettings(engine::World& world);
// The colour-blind choice once lived in a preference of its own ("colourBlind", which changed
// the team colours only). A store that still has it hands it to "settings.colourBlind", unless
// that is set already, and drops it: from then on the one setting turns on both the markers and
// the colours.
void adoptOldSettings(engine::Prefs& prefs);
// Changes the full-screen setting, stores and applies it (F11, Alt+Enter).
void toggleFullscreen(engine::World& world);

// Raised by every applySettings.
int64_t settingsRevision();

// The quality level's share of particles emitted.
float particleDensity(Quality quality);

}  // namespace kestrune
