#pragma once
#include "engine/core/fwd.h"
// The menu's difficulty button: each press moves to the next level (Easy, Normal, Hard) and keeps
// it in the preferences store, where the next battle reads it.

namespace kestrune::content {

void buildDifficultyButton(engine::World& world, engine::Entity& canvas);

}  // namespace kestrune::content
