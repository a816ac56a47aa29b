#pragma once
// The turret of a robot: picks the nearest robot inside its sphere trigger, turns toward it on the
// ground plane and raises isshooting while it has one; without a target it swings back to the
// heading of the robot's body. Targets come only from the sphere's trigger contacts.
//
// The player's turret also follows the HUD's aim stick: while the stick is held out, the turret
// turns toward the stick's direction (read against the camera, as the move stick is) and fires
// once it is held far out, whatever lies that way; let go, it aims on its own again.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/physics/fwd.h"
#include "engine/render/fwd.h"
#include "engine/ui/fwd.h"

namespace kestrune {

class robotController;

class turretController : public engine::Component {
 public:
  static constexpr float kAimTurnRate = 4.0f;      // radians per second toward the target
  static constexpr float kReturnTurnRate = 100.0f; // degrees per second back to the body's heading
  static constexpr float kStickAim = 0.1f;         // aim stick axis beyond which the player steers the turret
  static constexpr float kStickFire = 0.7f;        // aim stick axis beyond which the player's turret fires

  engine::Ref<engine::ui::Joystick> joystick;      // the HUD's aim joystick; steers the player's turret
  glm::quat lastdir{1.0f, 0.0f, 0.0f, 0.0f};       // aimed world rotation, written to the turret every frame
  engine::Ref<engine::Entity> realwpXfix;          // optional child compensating the turret's yaw
  bool isshooting = false;                         // a target is held; the guns fire while it is up
  engine::Ref<engine::ui::Image> joystickImage;
  engine::Ref<robotController> robotRC;            // the robot this turret belongs to
  engine::Ref<engine::Entity> enemy;               // the current target
  engine::Ref<engine::LineRenderer> attackline;    // hidden on creation
  engine::Ref<engine::SphereCollider> mycollider;  // the targeting sphere on the turret object
  bool waitforground = false;                      // isOnGround has been seen
  glm::vec4 firstColor{1.0f};                      // the aim joystick image's colour at creation
  float closesd = 0;                               // world units to the current target when chosen; 0 is none

  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;
  void onTriggerBegin(engine::Collider& other) override { offer(other); }
  void onTriggerStay(engine::Collider& other) override { offer(other); }
  void onTriggerEnd(engine::Collider& other) override;

  // The aim stick steers this turret now (the player's robot with the stick held out).
  bool steeredByStick() const { return steered_; }

 private:
  // A shape inside the sphere this step: becomes the target when it is a robot strictly closer
  // than the recorded distance.
  void offer(engine::Collider& other);
  void autoAim(float dt);
  // The player's aim this frame: true while the aim stick is held out, with the stick's world
  // direction on the ground and whether it is held far enough out to fire. This is the one place
  // the turret reads player input.
  bool aimStickInput(glm::vec3& direction, bool& fire);
  void stickAim(const glm::vec3& direction, bool fire, float dt);
  // Turns the aim toward a direction on the ground at a rate in degrees per second.
  void turnToward(glm::vec3 direction, float dt, float turnRate);
  glm::quat turnedTowardBody(float dt) const;

  engine::Ref<engine::Entity> camera_;  // the main camera, which the aim stick is read against
  bool steered_ = false;
  const engine::Entity* aimedAt_ = nullptr;  // the target the reaction time runs for
  float reactionLeft_ = 0;                   // seconds before a computer robot fires at it
};

}  // namespace kestrune
