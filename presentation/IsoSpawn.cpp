/*
 * Looks up a muzzle through two levels of children: direction index, then weapon number.
 */
#include "presentation/IsoSpawn.h"
#include "engine/core/Entity.h"

namespace kestrune {

glm::vec3 IsoSpawn::getSpawnPoint(int weponNumber) const {
  // With neither dir1 nor dir2 set, k stays 0, the first direction's child.
  int k = 0;
  if (dir1) {
    k = dir1->isoRotation;
  } else if (dir2) {
    k = dir2->isoRotation;
  }
  (void)maxrotation;
  const engine::Entity* direction = wepons ? wepons->child(static_cast<size_t>(k)) : nullptr;
  const engine::Entity* muzzle =
      direction && weponNumber >= 0 ? direction->child(static_cast<size_t>(weponNumber)) : nullptr;
  return muzzle ? muzzle->transform().position() : transform().position();
}

}  // namespace kestrune
