/*
 * Looks up the main camera afresh on each call and turns the object once; without a camera the
 * rotation stays.
 */
#include "presentation/mybilbord.h"

#include "presentation/billboardRule.h"

namespace kestrune {

void mybilbord::onEnable() { faceCamera(); }
void mybilbord::onFirstFrame() { faceCamera(); }

void mybilbord::faceCamera() {
  cam = billboardRule::mainCamera(world());
  if (cam) billboardRule::apply(transform(), *cam, UsePosition);
}

}  // namespace kestrune
