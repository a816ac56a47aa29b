#pragma once
// What the on-screen joysticks follow on a desktop: the move stick takes WASD or the arrow keys
// and the gamepad's left stick, the aim stick the gamepad's right stick. Feed the results to
// ui::Joystick::setExternal each frame.
#include <glm/vec2.hpp>

#include "engine/input/Input.h"

namespace engine {

// The keys that walk; the arrow keys walk as well, whatever these are.
struct MoveKeys {
  Key up = Key::w;
  Key left = Key::a;
  Key down = Key::s;
  Key right = Key::d;
};

// Keys give full deflection (a diagonal is cut to length 1); when the left stick is deflected
// further than the keys, the stick wins. Components in [-1, 1], y up.
glm::vec2 desktopMoveStick(const Input& input, const MoveKeys& keys = {});
// The gamepad's right stick.
glm::vec2 desktopAimStick(const Input& input);

}  // namespace engine
