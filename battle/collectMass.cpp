#include "battle/collectMass.h"

#include "battle/robotController.h"

namespace kestrune {

void collectMass::onCreate() { myrc = get<robotController>(); }

}  // namespace kestrune
