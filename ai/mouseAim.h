#pragma once
// Aiming with the mouse on a desktop: while the right button is held, the aim stick is deflected
// fully from the player's robot toward the pointer, as a gamepad's right stick deflects it; let
// go, the deflection ends. It sits on the aim stick's object and only ever moves that stick.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/fwd.h"

namespace kestrune {

class mouseAim : public engine::Component {
 public:
  engine::Ref<engine::ui::Joystick> joystick;  // the aim stick

  void onFrame() override;
  void onDisable() override;

  // The unit stick value from the player's robot on screen toward the pointer; false when either
  // is not known (no robot, no camera, the robot behind the camera or under the pointer).
  bool pointerDirection(glm::vec2& direction) const;

 private:
  bool holding_ = false;  // this component deflects the stick
};

}  // namespace kestrune
