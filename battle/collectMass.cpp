/*
 * Caches the robot's controller at creation, so controller() needs no lookup.
 */
#include "battle/collectMass.h"

#include "battle/robotController.h"
#include "engine/core/Entity.h"

namespace kestrune {

void collectMass::onCreate() { myrc = get<robotController>(); }

}  // namespace kestrune
