#pragma once
// Marks a projectile template; it has no behaviour of its own.
#include "engine/core/Component.h"

namespace kestrune {

class Projectile : public engine::Component {};

}  // namespace kestrune
