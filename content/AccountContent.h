#pragma once
// The player's server account in the main menu: the profile panel (name, experience, wins,
// kills, damage, games, filled from the server), the buttons that open the e-mail link dialog and
// the username dialog, both dialogs, and the update prompt with the version check.
//
// Layout on the menu's 1280 x 720 canvas: the profile panel in the top-left corner, the two
// account buttons below the player-name field; the dialogs in the middle of a canvas of their own
// above the menu; the update prompt likewise, below the dialogs.
#include "engine/core/fwd.h"

namespace kestrune::content {

struct SceneSettings;

// Builds the profile panel and the account buttons on the menu's canvas, the dialogs and the
// update prompt on canvases of their own.
void buildAccount(engine::World& world, engine::Entity& menuCanvas, const SceneSettings& settings);

}  // namespace kestrune::content
