/*
 * Walks a robot in two halves that meet in the animator. Move brings a world move into the robot's
 * frame, splits it into a turn angle and a forward amount, rotates the transform and sets the
 * animation parameters. The position is not touched there: onRootMotion turns the displacement of
 * the animation into the body's velocity.
 */
#include "ai/robotWalker.h"

#include <cmath>

#include "battle/robotController.h"
#include "engine/anim/AnimationController.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/RigidBody.h"

namespace kestrune {

namespace walking {

float turnSpeed(float forwardAmount, float moveTrunSpeed) {
  // With moveTrunSpeed 360, a forward amount of 0.5 gives 270 degrees per second.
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
  // Dividing the frame's displacement by dt makes it a speed: 0.1 units in 0.02 s with multiplier
  // 1 is 5 units per second.
  const glm::vec3 velocity = animator->deltaPosition() * moveMultiplier / dt;
  body->setVelocity({velocity.x, body->velocity().y, velocity.z});
}

void stopGliding(engine::RigidBody* body) {
  if (body == nullptr || !body->isActiveAndEnabled()) return;
  body->setVelocity({0.0f, body->velocity().y, 0.0f});
}

}  // namespace walking

void robotWalker::Move(glm::vec3 move) {
  const glm::vec3 local = walking::localMove(transform(), move);
  // Measured from the forward axis, hence x before z: local (1, 0, 0) gives pi/2, (-1, 0, 0) gives
  // -pi/2.
  m_TurnAmount = std::atan2(local.x, local.z);
  m_ForwardAmount = local.z;
  ApplyExtraTurnRotation();
  UpdateAnimator(local);
}

void robotWalker::ApplyExtraTurnRotation() {
  const robotController* rc = walkingRobot();
  const float moveTrunSpeed = rc ? rc->moveTrunSpeed : walking::kStandingTurnSpeed;
  const float turnSpeed = walking::turnSpeed(m_ForwardAmount, moveTrunSpeed);
  // m_TurnAmount is in radians but enters as a plain number: the turn rate was tuned that way.
  transform().rotate({0, 1, 0}, turnSpeed * m_TurnAmount * world().time().delta(), true);
}

void robotWalker::UpdateAnimator(const glm::vec3& move) {
  engine::AnimationController* animator = m_Animator.get();
  const robotController* rc = walkingRobot();
  if (animator == nullptr || rc == nullptr) return;
  // Past the threshold the deflection no longer scales the walk: forward amounts 0.2 and 1.0 both
  // aim at the full speed.
  const float target = m_ForwardAmount > walking::kForwardThreshold ? walkFactor() * rc->moveSpeed : 0.0f;
  animator->setFloat("speed", target, walking::kSpeedDamping, world().time().delta());
  // This tests the whole move, not the forward amount, so a robot turning toward a sideways move
  // also gets the multiplier.
  animator->speed = glm::length(move) > 0.0f ? rc->FixAnimSpeedMultiplier : 1.0f;
}

void robotWalker::onDisable() { walking::stopGliding(m_Rigidbody.get()); }

void robotWalker::onRootMotion() {
  const robotController* rc = walkingRobot();
  if (rc == nullptr) return;
  walking::applyRootMotion(m_Rigidbody.get(), m_Animator.get(), rc->FixMoveSpeedMultiplier, world().time().delta());
}

}  // namespace kestrune
