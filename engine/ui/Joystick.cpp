/*
 * Combines a pointer, an external source and playback into one stick value. The pointer methods
 * measure from base_ into pointerValue_, and refresh() chooses between that and the external
 * value. While playing_ is set, onFrame then overwrites the choice with the scripted or recorded
 * state, so playback has the last word.
 */
#include "engine/core/Entity.h"
#include "engine/ui/Joystick.h"

#include <cmath>

#include "engine/ui/EventSystem.h"
#include "engine/ui/RectLayout.h"

namespace engine::ui {

glm::vec2 Joystick::clampValue(glm::vec2 raw) const {
  const float length = glm::length(raw);
  // length keeps the raw size for the dead zone test: (3, 4) has length 5 and becomes (0.6, 0.8).
  if (length > 1.0f) raw /= length;
  if (length <= deadZone) return glm::vec2(0.0f);
  return raw;
}

void Joystick::pointerDown(glm::vec2 position) {
  pressed_ = true;
  const RectLayout* layout = get<RectLayout>();
  // A dynamic stick is centred where the press lands, so it starts without deflection.
  base_ = (kind == JoystickKind::dynamic || !layout) ? position : layout->worldRect().center();
  pointerDrag(position);
}

void Joystick::pointerDrag(glm::vec2 position) {
  if (!pressed_) return;
  const RectLayout* layout = get<RectLayout>();
  const float radius = layout ? 0.5f * std::min(layout->size().x, layout->size().y) * handleRange : 50.0f;
  pointerValue_ = clampValue((position - base_) / std::max(radius, 1e-3f));
  refresh();
}

void Joystick::pointerUp() {
  pressed_ = false;
  pointerValue_ = glm::vec2(0.0f);
  value_ = clampValue(external_);
}

void Joystick::press(glm::vec2 value) {
  if (playing_) {
    scriptedValue_ = clampValue(value);
    scriptedPressed_ = true;
    if (scripted_) {
      value_ = scriptedValue_;
      pressed_ = true;
    }
    return;
  }
  pressed_ = true;
  pointerValue_ = clampValue(value);
  refresh();
}

void Joystick::release() {
  if (playing_) {
    // What a release leaves when nothing else deflects the stick.
    scriptedValue_ = glm::vec2(0.0f);
    scriptedPressed_ = false;
    if (scripted_) {
      value_ = scriptedValue_;
      pressed_ = false;
    }
    return;
  }
  pointerUp();
}

void Joystick::onFrame() {
  EventSystem::of(world()).update();
  refresh();
  if (playing_) {
    value_ = scripted_ ? scriptedValue_ : recordedValue_;
    pressed_ = scripted_ ? scriptedPressed_ : recordedPressed_;
  }
}

void Joystick::refresh() {
  const glm::vec2 external = clampValue(external_);
  // A held press wins even at zero; the external value counts only while nothing is pressed.
  value_ = (external.x != 0.0f || external.y != 0.0f) && !pressed_ ? external : pointerValue_;
}

}  // namespace engine::ui
