/*
 * Turns the move joystick into walking steps. Creation finds the stick, or disables the component
 * when there is none, and the first frame looks up the camera and the robot's own components. Each
 * physics step then maps the deflection to a world move and passes it to the inherited Move, which
 * relies on the m_Animator stored here.
 */
#include "ai/playerMovment.h"

#include <cmath>

#include "battle/robotController.h"
#include "engine/anim/AnimationController.h"
#include "engine/core/Entity.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "presentation/cameraStick.h"

namespace kestrune {

void playerMovment::onCreate() {
  engine::Entity* stick = world().findWithTag("joystickMove");
  if (stick == nullptr || stick->get<engine::ui::Joystick>() == nullptr) {
    setEnabled(false);
    return;
  }
  joystick = stick->get<engine::ui::Joystick>();
}

void playerMovment::onFirstFrame() {
  engine::Entity* camera = world().findWithTag("MainCamera");
  m_Cam = camera != nullptr && camera->get<engine::Camera>() != nullptr ? camera : nullptr;
  m_Animator = get<engine::AnimationController>();
  m_Rigidbody = get<engine::RigidBody>();
  robotRC = get<robotController>();
}

glm::vec3 playerMovment::stickToWorld(const engine::Entity* camera, float h, float v) {
  return kestrune::stickToWorld(camera, h, v);
}

void playerMovment::onPhysicsStep() {
  const engine::ui::Joystick* stick = joystick.get();
  // A missing stick reads as no deflection. Move still runs then, so the "speed" parameter eases
  // back to 0.
  const float h = stick ? stick->horizontal() : 0.0f;
  const float v = stick ? stick->vertical() : 0.0f;
  const engine::Entity* camera = m_Cam.get();
  if (camera != nullptr) m_CamForward = cameraHeading(*camera);
  m_Move = stickToWorld(camera, h, v);
  Move(m_Move);
}

}  // namespace kestrune
