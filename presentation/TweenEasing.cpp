#include "presentation/TweenEasing.h"

namespace kestrune {

float ease(TweenEasing easing, float t) {
  switch (easing) {
    case TweenEasing::linear:
      return t;
    case TweenEasing::easeOut: {
      const float u = t - 1.0f;
      return 1.0f + u * u * u;
    }
    case TweenEasing::easeOutBack: {
      // 1.70158 is the usual overshoot constant; 2.70158 = overshoot + 1 keeps curve(1) == 1.
      const float u = t - 1.0f;
      return 1.0f + u * u * (2.70158f * u + 1.70158f);
    }
  }
  return t;
}

}  // namespace kestrune
