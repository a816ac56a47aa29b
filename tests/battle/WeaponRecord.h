/*
 * Fills five weapon fields from plain arguments, with medium range as the default, and leaves the
 * other fields value-initialized.
 */
#pragma once
// One weapon record for test robots.
#include "battle/Weapons.h"

namespace kestrune::testing {

inline Weapons makeWeapon(float damage, float count, float reload, float interval, weaponRange range = weaponRange::medRange) {
  Weapons record{};
  record.bulletDamage = damage;
  record.bulletcount = count;
  record.reloadTime = reload;
  record.shootspeed = interval;
  record.wprange = range;
  return record;
}

}  // namespace kestrune::testing
