/*
 * Turns the heading seen by the camera into an index into a list of sprites, and touches the
 * renderer only when that heading changes.
 */
#include "presentation/IsoRotate.h"

#include "engine/render/SpriteRenderer.h"
#include "presentation/isoDirection.h"
#include "engine/core/Entity.h"

namespace kestrune {

int IsoRotate::isoformula(float angle, int directionCount) {
  return isoDirection::directionIndex(angle, directionCount);
}

void IsoRotate::onCreate() { spriteR = get<engine::SpriteRenderer>(); }

void IsoRotate::onAfterFrame() {
  if (!angleobject && getAngleObject) angleobject = getAngleObject->angleobject;
  if (!angleobject) return;
  const float a = isoDirection::viewRelativeAngle(angleobject->transform().eulerAngles().y);
  // An empty list leaves before lastangle is stored, so the heading is not marked as shown.
  if (a == lastangle || animsprites.empty()) return;
  lastangle = a;
  isoRotation = isoformula(a, static_cast<int>(animsprites.size()));
  if (spriteR) spriteR->sprite = animsprites[static_cast<size_t>(isoRotation)];
}

}  // namespace kestrune
