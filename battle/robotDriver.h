#pragma once
// A component that moves a robot while the robot is in one state: the player's stick or the
// computer's decisions. robotController::setRobotState enables the driver of the new state and
// disables the others, so the battle binds a robot without knowing how it is driven.
#include "battle/robotEnums.h"
#include "engine/core/Component.h"

namespace kestrune {

class robotDriver : public engine::Component {
 public:
  // The state in which this component drives the robot.
  virtual robotState drives() const = 0;
};

}  // namespace kestrune
