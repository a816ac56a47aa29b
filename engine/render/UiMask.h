#pragma once
// Marks a UI element whose layout rectangle clips everything drawn by it and its subtree, as a
// frame that a scrolling picture (the minimap) must not spill out of. Nested masks intersect.
// It lives with the renderer rather than with the UI model because only drawing reads it.
#include "engine/core/Component.h"

namespace engine {

class UiMask : public Component {};

}  // namespace engine
