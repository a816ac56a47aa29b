/*
 * Switches the tagged robots once; each switch rebinds camera and HUD, so the last robot found
 * keeps them.
 */
#include "battle/sceneconfigScript.h"

#include "battle/robotController.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"

namespace kestrune {

void sceneconfigScript::onFirstFrame() {
  for (engine::Entity* robot : world().findAllWithTag("robot")) {
    if (robotController* rc = robot->get<robotController>()) rc->setRobotState(robotState::player);
  }
}

}  // namespace kestrune
