#pragma once
// Shows an on-screen joystick: a ring for its base and a dot for its knob, children of the
// joystick's touch area. While the stick is held the base sits where the press began (a dynamic
// stick) or at the area's centre (a fixed one) and the knob is deflected by the stick's value;
// idle, both rest at `restPosition`. Keyboard and gamepad deflections move the knob as well.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/ui/fwd.h"

namespace kestrune {

class JoystickLook : public engine::Component {
 public:
  engine::Ref<engine::ui::Joystick> joystick;
  engine::Ref<engine::Entity> base;
  engine::Ref<engine::Entity> knob;
  glm::vec2 restPosition{0.0f};  // base centre at rest, canvas units from the area's lower-left corner
  float radius = 90.0f;          // knob travel at full deflection, canvas units
  float idleAlpha = 0.45f;       // opacity at rest; 1 while held

  // After the UI event path and every onFrame, so the look shows this frame's drag.
  void onAfterFrame() override;
};

}  // namespace kestrune
