#pragma once
// On-screen joystick: drag inside the control to deflect it. horizontal and vertical lie in
// [-1, 1]; pressed is true from pointer down on the control to pointer up. A "dynamic" joystick
// centres its base where the touch begins, a "fixed" one at the control's centre.
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine::ui {

enum class JoystickKind { fixed, dynamic };

class Joystick : public Component {
 public:
  JoystickKind kind = JoystickKind::fixed;
  float handleRange = 1.0f;   // fraction of the control's half-size that gives full deflection
  float deadZone = 0.0f;      // deflections at or below it read as 0

  float horizontal() const { return value_.x; }
  float vertical() const { return value_.y; }
  glm::vec2 value() const { return value_; }
  bool pressed() const { return pressed_; }
  // A raw deflection as this stick reads it: at most 1 long, 0 within the dead zone.
  glm::vec2 clamped(glm::vec2 raw) const { return clampValue(raw); }

  // Pointer path (canvas units), fed by the UI event system.
  void pointerDown(glm::vec2 position);
  void pointerDrag(glm::vec2 position);
  void pointerUp();
  // Keyboard, gamepad or autopilot input; overrides the pointer while non-zero.
  void setExternal(glm::vec2 value) { external_ = value; }
  // Scripted input: deflect as if dragged, without a pointer.
  void press(glm::vec2 value);
  void release();

  // Playback of a recorded match: from this frame's onFrame on the joystick reads exactly the
  // recorded value and pressed state, whatever the pointer, the external input and press() do.
  void playRecorded(glm::vec2 value, bool pressed) {
    playing_ = true;
    scripted_ = false;
    recordedValue_ = value;
    recordedPressed_ = pressed;
  }
  // Playback of frames that scripted input alone drove (the autopilot): from this frame's onFrame
  // on the joystick reads what press() and release() made it, as it did when recorded, and
  // neither the pointer nor the external input. Between playRecorded frames those calls are kept
  // aside, so the first scripted frame starts from the last of them.
  void playScripted() {
    playing_ = true;
    scripted_ = true;
  }

  glm::vec2 baseCenter() const { return base_; }

  // Runs the UI event path first (see EventSystem), then takes this frame's external value.
  void onFrame() override;
  void onDisable() override { pointerUp(); }

 private:
  glm::vec2 clampValue(glm::vec2 raw) const;
  void refresh();  // value from the pointer while pressed, else from the external input
  glm::vec2 value_{0.0f};
  glm::vec2 pointerValue_{0.0f};
  glm::vec2 external_{0.0f};
  glm::vec2 base_{0.0f};
  bool pressed_ = false;
  bool playing_ = false;
  bool scripted_ = false;  // playing: the scripted input below rather than the recorded one
  glm::vec2 recordedValue_{0.0f};
  bool recordedPressed_ = false;
  glm::vec2 scriptedValue_{0.0f};  // playing: what press() and release() last made the stick
  bool scriptedPressed_ = false;
};

}  // namespace engine::ui
