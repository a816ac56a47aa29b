#pragma once
// Movement of a computer robot. Only its enabled flag exists so far: the robot model switches it
// on and off, and the bot behaviour comes later.
#include "engine/core/Component.h"

namespace kestrune {

class newaimovment : public engine::Component {};

}  // namespace kestrune
