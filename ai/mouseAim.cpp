/*
 * Turns the pointer's place on screen into a deflection of the aim stick while the secondary
 * button is held. Each frame either sends a fresh unit direction or, once the button is up, clears
 * the one sent before. The direction is worked out in the units of the canvas that holds the
 * stick, so robot and pointer can be subtracted.
 */
#include "ai/mouseAim.h"

#include "battle/gameConfigs.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Joystick.h"

namespace kestrune {

namespace {

// Climbs from the object itself through its parents, and the nearest canvas wins.
const engine::ui::Canvas* canvasAbove(const engine::Entity& e) {
  for (const engine::Entity* at = &e; at; at = at->parent()) {
    if (const auto* canvas = at->get<engine::ui::Canvas>()) return canvas;
  }
  return nullptr;
}

}  // namespace

void mouseAim::onFrame() {
  engine::ui::Joystick* stick = joystick.get();
  if (!stick) return;
  if (!world().input().secondaryHeld()) {
    onDisable();
    return;
  }
  glm::vec2 direction;
  if (!pointerDirection(direction)) return;  // the stick keeps the last way it was held
  stick->setExternal(direction);
  holding_ = true;
}

void mouseAim::onDisable() {
  // The zero is sent only if this component had deflected the stick, so frames without the button
  // leave its external value alone.
  if (holding_) {
    if (engine::ui::Joystick* stick = joystick.get()) stick->setExternal(glm::vec2(0.0f));
  }
  holding_ = false;
}

bool mouseAim::pointerDirection(glm::vec2& direction) const {
  const engine::Entity* robot = gameConfigs::ins ? gameConfigs::ins->playerBot.get() : nullptr;
  const engine::Entity* cameraObject = world().findWithTag("MainCamera");
  const engine::Camera* camera = cameraObject ? cameraObject->get<engine::Camera>() : nullptr;
  const engine::ui::Canvas* canvas = joystick ? canvasAbove(joystick->entity()) : nullptr;
  if (!robot || !camera || !canvas) return false;
  // The pointer and the robot's screen spot, both in the stick's canvas units: what the screen
  // shows of that canvas spans the viewport.
  const engine::ui::Rect shown = canvas->visibleRect();
  const glm::vec2 size = shown.size();
  if (size.x <= 0 || size.y <= 0) return false;
  const glm::vec3 viewport = camera->view().worldToViewport(robot->transform().position(), size.x / size.y);
  if (viewport.z <= 0) return false;
  // Scales the viewport spot to the visible rectangle: (0.5, 0.5) in one of 1600 x 900 starting at
  // (0, 0) gives (800, 450). A pointer at (1100, 850) is then (300, 400) away, which normalizes to
  // (0.6, 0.8).
  const glm::vec2 robotAt = shown.min + glm::vec2(viewport) * size;
  const glm::vec2 away = canvas->fromPointer(world().input().pointerPosition()) - robotAt;
  // Under one canvas unit there is no usable direction, and a zero length could not be normalized.
  if (glm::length(away) < 1.0f) return false;
  direction = glm::normalize(away);
  return true;
}

}  // namespace kestrune
