#pragma once
// Joystick-driven movement of the player's robot. The stick is read relative to the main
// camera's heading; the robot walks with the shared walking steps (robotWalker.h).
#include <glm/glm.hpp>

#include "ai/robotWalker.h"
#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Ref.h"
#include "engine/ui/Joystick.h"

namespace kestrune {

class robotController;

class playerMovment : public robotWalker {
 public:
  robotState drives() const override { return robotState::player; }

  engine::Ref<engine::ui::Joystick> joystick;    // the move joystick, found on creation
  engine::Ref<engine::Entity> m_Cam;             // the main camera's object; unset without one
  glm::vec3 m_CamForward{0.0f};                  // camera forward on the ground, normalised
  engine::Ref<robotController> robotRC;

  void onCreate() override;
  void onFirstFrame() override;
  void onPhysicsStep() override;


  // The world move that a stick deflection (h, v) asks for with this camera (none: world axes).
  static glm::vec3 stickToWorld(const engine::Entity* camera, float h, float v);

 protected:
  const robotController* walkingRobot() const override { return robotRC.get(); }
};

}  // namespace kestrune
