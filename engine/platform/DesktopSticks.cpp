/*
 * Combines held keys and the left gamepad stick into one move vector; the aim vector is the right
 * stick as Input holds it.
 */
#include "engine/platform/DesktopSticks.h"

#include <glm/geometric.hpp>

namespace engine {

glm::vec2 desktopMoveStick(const Input& input, const MoveKeys& bound) {
  glm::vec2 keys(0.0f);
  if (input.keyHeld(bound.right) || input.keyHeld(Key::right)) keys.x += 1.0f;
  if (input.keyHeld(bound.left) || input.keyHeld(Key::left)) keys.x -= 1.0f;
  if (input.keyHeld(bound.up) || input.keyHeld(Key::up)) keys.y += 1.0f;
  if (input.keyHeld(bound.down) || input.keyHeld(Key::down)) keys.y -= 1.0f;
  if (glm::length(keys) > 1.0f) keys = glm::normalize(keys);
  const glm::vec2 stick = input.stick(0);
  // Opposite keys have cancelled by now, leaving length 0, so any stick deflection wins; at equal
  // lengths the keys do.
  return glm::length(stick) > glm::length(keys) ? stick : keys;
}

glm::vec2 desktopAimStick(const Input& input) { return input.stick(1); }

}  // namespace engine
