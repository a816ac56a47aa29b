#pragma once
// Kind of locomotion of a robot; the movement sound picks its clip and volume by it. Templates
// store it as a number, so every value is fixed and the type is a 32-bit signed integer.
#include <cstdint>

namespace kestrune {

enum class MoveType : int32_t { robot = 0, spider = 1, trak = 2 };

}  // namespace kestrune
