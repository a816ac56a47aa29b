#pragma once
// Joystick-driven movement of the player's robot. The stick is read relative to the main
// camera's heading; the robot is turned by rotating it directly and walks by its animation's
// root motion, which becomes the body's horizontal velocity (the vertical one is left alone).
#include <glm/glm.hpp>

#include "battle/robotDriver.h"
#include "engine/anim/AnimationController.h"
#include "engine/anim/RootMotionHandler.h"
#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Ref.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Joystick.h"

namespace kestrune {

class robotController;

// The walking steps that the player's robot and the computer robots share.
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

class playerMovment : public robotDriver, public engine::RootMotionHandler {
 public:
  robotState drives() const override { return robotState::player; }

  engine::Ref<engine::ui::Joystick> joystick;    // the move joystick, found on creation
  engine::Ref<engine::Entity> m_Cam;             // the main camera's object; unset without one
  glm::vec3 m_CamForward{0.0f};                  // camera forward on the ground, normalised
  glm::vec3 m_Move{0.0f};                        // world move of the last step, before the limit
  engine::Ref<engine::RigidBody> m_Rigidbody;
  engine::Ref<engine::AnimationController> m_Animator;
  float m_TurnAmount = 0;                        // radians, positive to the right
  float m_ForwardAmount = 0;                     // length-limited move along the facing
  glm::vec3 m_GroundNormal{0.0f};                // never assigned: no ground projection
  engine::Ref<robotController> robotRC;

  void onCreate() override;
  void onFirstFrame() override;
  void onPhysicsStep() override;
  void onRootMotion() override;
  void onDisable() override;

  void Move(glm::vec3 move);
  void ApplyExtraTurnRotation();
  void UpdateAnimator(const glm::vec3& move);

  // The world move that a stick deflection (h, v) asks for with this camera (none: world axes).
  static glm::vec3 stickToWorld(const engine::Entity* camera, float h, float v);
  // The camera's forward direction on the ground, normalised.
  static glm::vec3 cameraHeading(const engine::Entity& camera);
};

}  // namespace kestrune
