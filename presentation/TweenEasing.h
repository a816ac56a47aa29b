#pragma once
// Easing curves: map a run's progress t in [0, 1] to the fraction of the way from start to end.
#include <cstdint>

namespace kestrune {

enum class TweenEasing : int32_t {
  linear = 0,   // t
  easeOut,      // cubic: fast start, gentle stop
  easeOutBack,  // overshoots the end value slightly before settling
};

float ease(TweenEasing easing, float t);

}  // namespace kestrune
