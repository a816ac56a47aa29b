#include "ai/playerMovment.h"

#include <cmath>

#include "battle/robotController.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/render/Camera.h"

namespace kestrune {

namespace walking {

float turnSpeed(float forwardAmount, float moveTrunSpeed) {
  return engine::math::lerp(kStandingTurnSpeed, moveTrunSpeed, forwardAmount);
}

glm::vec3 localMove(const engine::Transform& robot, glm::vec3 move) {
  // A full diagonal deflection is no faster than a straight one.
  if (glm::length(move) > 1.0f) move = glm::normalize(move);
  return robot.inverseTransformDirection(move);
}

void applyRootMotion(engine::RigidBody* body, const engine::AnimationController* animator, float moveMultiplier,
                     float dt) {
  if (dt <= 0.0f || body == nullptr || animator == nullptr) return;
  const glm::vec3 velocity = animator->deltaPosition() * moveMultiplier / dt;
  body->setVelocity({velocity.x, body->velocity().y, velocity.z});
}

void stopGliding(engine::RigidBody* body) {
  if (body == nullptr || !body->isActiveAndEnabled()) return;
  body->setVelocity({0.0f, body->velocity().y, 0.0f});
}

}  // namespace walking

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

glm::vec3 playerMovment::cameraHeading(const engine::Entity& camera) {
  glm::vec3 forward = camera.transform().forward() * glm::vec3(1, 0, 1);
  // A camera looking straight down has no heading on the ground; its up side stands in for it.
  if (engine::math::isZero(forward)) forward = camera.transform().up() * glm::vec3(1, 0, 1);
  return engine::math::isZero(forward) ? glm::vec3(0, 0, 1) : glm::normalize(forward);
}

glm::vec3 playerMovment::stickToWorld(const engine::Entity* camera, float h, float v) {
  if (camera == nullptr) return v * glm::vec3(0, 0, 1) + h * glm::vec3(1, 0, 0);
  return v * cameraHeading(*camera) + h * camera->transform().right();
}

void playerMovment::onPhysicsStep() {
  const engine::ui::Joystick* stick = joystick.get();
  const float h = stick ? stick->horizontal() : 0.0f;
  const float v = stick ? stick->vertical() : 0.0f;
  const engine::Entity* camera = m_Cam.get();
  if (camera != nullptr) m_CamForward = cameraHeading(*camera);
  m_Move = stickToWorld(camera, h, v);
  Move(m_Move);
}

void playerMovment::Move(glm::vec3 move) {
  const glm::vec3 local = walking::localMove(transform(), move);
  m_TurnAmount = std::atan2(local.x, local.z);
  m_ForwardAmount = local.z;
  ApplyExtraTurnRotation();
  UpdateAnimator(local);
}

void playerMovment::ApplyExtraTurnRotation() {
  const float moveTrunSpeed = robotRC ? robotRC->moveTrunSpeed : walking::kStandingTurnSpeed;
  const float turnSpeed = walking::turnSpeed(m_ForwardAmount, moveTrunSpeed);
  // m_TurnAmount is in radians but enters as a plain number: the turn rate was tuned that way.
  transform().rotate({0, 1, 0}, turnSpeed * m_TurnAmount * world().time().delta(), true);
}

void playerMovment::UpdateAnimator(const glm::vec3& move) {
  engine::AnimationController* animator = m_Animator.get();
  const robotController* rc = robotRC.get();
  if (animator == nullptr || rc == nullptr) return;
  const float target = m_ForwardAmount > walking::kForwardThreshold ? rc->moveSpeed : 0.0f;
  animator->setFloat("speed", target, walking::kSpeedDamping, world().time().delta());
  animator->speed = glm::length(move) > 0.0f ? rc->FixAnimSpeedMultiplier : 1.0f;
}

void playerMovment::onDisable() {
  // Nothing writes the body's velocity once this stops driving it: without this an idle body
  // (a captured robot's old one) would glide on at its last walking speed.
  walking::stopGliding(m_Rigidbody.get());
}

void playerMovment::onRootMotion() {
  const robotController* rc = robotRC.get();
  if (rc == nullptr) return;
  walking::applyRootMotion(m_Rigidbody.get(), m_Animator.get(), rc->FixMoveSpeedMultiplier, world().time().delta());
}

}  // namespace kestrune
