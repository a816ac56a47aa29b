/*
 * A call swaps which of two camera objects is active; an unset reference is skipped, and an unset
 * camera1 counts as off.
 */
#include "presentation/camerachange.h"
#include "engine/core/Entity.h"

namespace kestrune {

void camerachange::onCameraChange() {
  const bool firstOn = camera1 && camera1->activeInHierarchy();
  if (firstOn) {
    camera1->setActive(false);
    if (camera2) camera2->setActive(true);
  } else {
    if (camera1) camera1->setActive(true);
    if (camera2) camera2->setActive(false);
  }
}

}  // namespace kestrune
