#pragma once
// One gun of a robot, bound to the robot's weapon record number wpNumber. While the turret holds
// a target it fires bullets from the object pool at the record's interval, in magazines of the
// record's size, with the record's reload pause between magazines. The record is read afresh at
// every use, so level-ups that change it count from the next shot.
#include "battle/Weapons.h"
#include "engine/anim/fwd.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"

namespace kestrune {

class healthScript;
class robotController;
class turretController;

class weapon : public engine::Component {
 public:
  static constexpr float kSpreadDegrees = 30.0f;  // yaw spread and roll, each uniform in [-30, 30]

  engine::Ref<robotController> robotRC;      // the robot that owns this gun
  engine::Ref<turretController> robotTC;     // the robot's turret
  engine::Ref<engine::AnimationController> m_Animator;  // the gun's own firing animation, if any
  int wpNumber = 0;                          // index of this gun's record in robotRC->weapons
  engine::Ref<engine::Entity> spawnPoint;    // the muzzle: where bullets appear
  const engine::Template* bulletFap = nullptr;  // bullet taken from the pool for each shot
  float shootspeed = 0;                      // seconds to the next shot
  float bulletcount = 0;                     // shots left in the magazine
  float reloadTime = 0;                      // seconds left of the reload pause
  bool isshooting = false;                   // the turret has a target
  engine::Ref<healthScript> myhs;            // the robot's health component

  void onFirstFrame() override;
  void onFrame() override;

 private:
  const Weapons* record() const;  // null when the robot or the index is missing
  void shoot(const Weapons& rec);
  // The robot's own sound source (robotController::audiosoruce) plays the bullet's firing sound
  // once; several guns of one robot share it.
  void playShotSound(const engine::AudioClipPtr& sound);
};

}  // namespace kestrune
