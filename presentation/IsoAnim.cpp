#include "presentation/IsoAnim.h"

#include "presentation/isoDirection.h"

namespace kestrune {

int IsoAnim::isoformula(float angle, int directionCount) {
  return isoDirection::directionIndex(angle, directionCount);
}

void IsoAnim::onFrame() {
  if (!angleobject) return;
  const float a = isoDirection::viewRelativeAngle(angleobject->transform().eulerAngles().y);
  // Exact comparison on purpose: a unit that does not turn costs no state change.
  if (a != lastangle) {
    lastangle = a;
    isoRotation = isoformula(a, directions);
    playState("a" + std::to_string(isoRotation));
  }
  const glm::vec3 position = transform().position();
  const glm::vec3 moved = position - lastpos;
  setPlaybackSpeed(glm::dot(moved, moved) >= 1e-10f ? animspeed : 0.0f);
  lastpos = position;
}

// Bound to the robots' animation controller once it exists: play the named state.
void IsoAnim::playState(const std::string& state) { requestedState_ = state; }

// Bound to the controller's playback speed once it exists; 0 freezes the picture.
void IsoAnim::setPlaybackSpeed(float speed) { requestedSpeed_ = speed; }

}  // namespace kestrune
