#pragma once
// The main menu (build index 1): the play button, the robot browser with its paging buttons and
// stat panel, the profile panel, the player-name field, the rules panel, the rating and store
// buttons, the exit prompt, the frame-rate display, the advertising start-up, the test grid
// builder, the replay list and the scene's message box.
#include "engine/core/fwd.h"

namespace kestrune::content {

struct SceneSettings;

constexpr int kMenuSceneIndex = 1;

void registerMenuScene(engine::World& world, const SceneSettings& settings);

}  // namespace kestrune::content
