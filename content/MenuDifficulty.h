#pragma once
// The menu's difficulty button: each press moves to the next level (Easy, Normal, Hard) and keeps
// it in the preferences store, where the next battle reads it.
#include "engine/core/fwd.h"

namespace kestrune::content {

void buildDifficultyButton(engine::World& world, engine::Entity& canvas);

}  // namespace kestrune::content
