#pragma once
// What puts the player in control, laid out with the shared UI builders: the settings screen
// (menu and battle), and in a battle the pause panel, the HUD counters and kill feed, the
// frame-rate counter, watching after a fall, the colour-blind markers and the sticks as the
// settings place them. None of it changes how a match plays.
#include "engine/core/fwd.h"

namespace kestrune {
class settingsScreen;
}

namespace kestrune::content {

// The settings screen on a canvas of its own above the scene's dialogs, closed.
settingsScreen& buildSettingsScreen(engine::World& world);

// The menu's "Settings" button (on the menu canvas) with its screen, and the frame-rate counter
// following its setting.
void addMenuSettings(engine::World& world, engine::Entity& menuCanvas);

// The battle's part; after the HUD and the dialogs are built (it finds them by name).
void addPlayerControls(engine::World& world);

}  // namespace kestrune::content
