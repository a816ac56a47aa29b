/*
 * Stores the world rotation once, then writes it back after each frame, undoing any turn made
 * during it.
 */
#include "presentation/freezChildRotation.h"

#include "engine/core/Transform.h"

namespace kestrune {

void freezChildRotation::onFirstFrame() { firstrot = transform().rotation(); }

void freezChildRotation::onAfterFrame() { transform().setRotation(firstrot); }

}  // namespace kestrune
