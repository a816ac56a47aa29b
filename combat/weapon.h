#pragma once
// One gun of a robot, bound to the robot's weapon record number wpNumber. Only its fields exist so
// far; aiming and firing come with the turret and the bullets.
#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"

namespace kestrune {

class healthScript;
class robotController;

class weapon : public engine::Component {
 public:
  engine::Ref<robotController> robotRC;      // the robot that owns this gun
  int wpNumber = 0;                          // index of this gun's record in robotRC->weapons
  engine::Ref<engine::Entity> spawnPoint;    // the muzzle: where bullets appear
  const engine::Template* bulletFap = nullptr;  // bullet taken from the pool for each shot
  float shootspeed = 0;                      // seconds to the next shot
  float bulletcount = 0;                     // shots left in the magazine
  float reloadTime = 0;                      // seconds left of the reload pause
  bool isshooting = false;                   // the turret has a target
  engine::Ref<healthScript> myhs;            // the robot's health component
};

}  // namespace kestrune
