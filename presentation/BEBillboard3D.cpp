/*
 * Aligns its transform every frame with the main camera found at the first frame, if any.
 */
#include "presentation/BEBillboard3D.h"

#include "presentation/billboardRule.h"

namespace kestrune {

void BEBillboard3D::onFirstFrame() { cam = billboardRule::mainCamera(world()); }

void BEBillboard3D::onFrame() {
  if (cam) billboardRule::apply(transform(), *cam, UsePosition);
}

}  // namespace kestrune
