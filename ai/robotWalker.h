#pragma once
// The walking steps that the player's robot and the computer robots share: the robot turns toward
// the move by rotating it directly, the walk animation's "speed" follows the forward amount, and
// the animation's root motion becomes the body's horizontal velocity (the vertical one is left
// alone). The two drivers differ only in where the move comes from and how fast they walk.
#include <glm/glm.hpp>

#include "battle/robotDriver.h"
#include "engine/anim/RootMotionHandler.h"
#include "engine/anim/fwd.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/physics/fwd.h"

namespace kestrune {

class robotController;

namespace walking {

constexpr float kStandingTurnSpeed = 180.0f;  // degrees per second with nothing ahead
constexpr float kForwardThreshold = 0.1f;     // forward amount needed before the walk starts
constexpr float kSpeedDamping = 0.1f;         // seconds, easing of the "speed" parameter

// Turn speed in degrees per second: 180 sideways or backwards, moveTrunSpeed straight ahead.
float turnSpeed(float forwardAmount, float moveTrunSpeed);
// The world-space move vector limited to length 1, in the robot's frame (rotation only).
glm::vec3 localMove(const engine::Transform& robot, glm::vec3 move);
// Writes the frame's root displacement as the body's horizontal velocity, keeping its vertical
// velocity; nothing while time stands still.
void applyRootMotion(engine::RigidBody* body, const engine::AnimationController* animator,
                     float moveMultiplier, float dt);
// Stops the body's horizontal motion, keeping its vertical velocity.
void stopGliding(engine::RigidBody* body);

}  // namespace walking

class robotWalker : public robotDriver, public engine::RootMotionHandler {
 public:
  glm::vec3 m_Move{0.0f};                  // world move of the last step, before the limit
  engine::Ref<engine::RigidBody> m_Rigidbody;
  engine::Ref<engine::AnimationController> m_Animator;
  float m_TurnAmount = 0;                  // radians, positive to the right
  float m_ForwardAmount = 0;               // length-limited move along the facing

  // One walking step toward the world move `move`.
  void Move(glm::vec3 move);
  void ApplyExtraTurnRotation();
  void UpdateAnimator(const glm::vec3& move);

  void onRootMotion() override;
  // Nothing writes the body's velocity once this stops driving it: without this an idle body
  // (a captured robot's old one) would glide on at its last walking speed.
  void onDisable() override;

 protected:
  // The robot walked, if it has its controller yet.
  virtual const robotController* walkingRobot() const = 0;
  // The share of the robot's moveSpeed that the walk animation aims at.
  virtual float walkFactor() const { return 1.0f; }
};

}  // namespace kestrune
