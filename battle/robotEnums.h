#pragma once
// The shared enumerations of robots and weapons. Templates store them as numbers, so every value
// is fixed and each type is a 32-bit signed integer.
#include <cstdint>

#include "presentation/MoveType.h"

namespace kestrune {

// Rarity of a robot: picks the hexagon under a capturable robot and the supply-robot counts.
enum class robotType : int32_t { common = 0, rare = 1, epic = 2, legendary = 3 };

// Range class of one weapon.
enum class weaponRange : int32_t { medRange = 0, longRange = 1 };

// Who drives a robot: nobody (idle, capturable), the player or the computer.
enum class robotState : int32_t { non = 0, player = 1, ai = 2 };

}  // namespace kestrune
