#include "presentation/IsoAnim.h"

#include "engine/anim/AnimationController.h"
#include "presentation/isoDirection.h"
#include "engine/core/Entity.h"

namespace kestrune {

int IsoAnim::isoformula(float angle, int directionCount) {
  return isoDirection::directionIndex(angle, directionCount);
}

void IsoAnim::onFrame() {
  if (!angleobject || !anims) return;
  const float a = isoDirection::viewRelativeAngle(angleobject->transform().eulerAngles().y);
  // Exact comparison on purpose: a unit that does not turn costs no state change.
  if (a != lastangle) {
    lastangle = a;
    isoRotation = isoformula(a, directions);
    anims->play("a" + std::to_string(isoRotation));
  }
  const glm::vec3 position = transform().position();
  const glm::vec3 moved = position - lastpos;
  anims->speed = glm::dot(moved, moved) >= 1e-10f ? animspeed : 0.0f;
  lastpos = position;
}

}  // namespace kestrune
