#pragma once
// Joystick-driven movement of the player's robot. Only its enabled flag exists so far: the robot
// model switches it on and off, and the movement itself comes with the joystick controls.
#include "engine/core/Component.h"

namespace kestrune {

class playerMovment : public engine::Component {};

}  // namespace kestrune
