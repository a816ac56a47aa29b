#pragma once
// One weapon of a robot, as the robot template describes it. A plain record: nothing is set by
// construction, every field is 0 until the template's values are loaded (value-initialise it:
// `Weapons record{};`).
#include "battle/robotEnums.h"

namespace kestrune {

struct Weapons {
  float bulletDamage;  // damage carried by one bullet
  float shootspeed;    // seconds between two shots of a burst
  float bulletcount;   // shots in one burst (the magazine)
  float reloadTime;    // seconds of pause after a burst
  float bulletSpeed;   // world units per second given to each bullet
  weaponRange wprange; // range class
  float fixWPrange;    // world units added to range for the aim point
  float range;         // aim distance in world units; set when the robot is created, never by the template
};

}  // namespace kestrune
