#pragma once
// Marks a laser bullet template; it has no behaviour of its own.
#include "engine/core/Component.h"

namespace kestrune {

class lazerbullet : public engine::Component {};

}  // namespace kestrune
