#include "presentation/isoDirection.h"

#include "engine/math/MathUtil.h"
#include "engine/util/Format.h"

namespace kestrune::isoDirection {

float viewRelativeAngle(float yawDegrees) {
  // Read back through a rotation so that the wrap matches every other angle the engine returns.
  return engine::math::eulerAngles(engine::math::euler(0.0f, yawDegrees - kCameraYaw, 0.0f)).y;
}

int directionIndex(float angleDegrees, int directions) {
  if (directions < 1) return 0;  // a content error; index 0 is the only safe picture
  const int width = 360 / directions;
  const int k = engine::roundHalfEven(static_cast<double>(angleDegrees) / width);
  return k > directions - 1 ? 0 : k;
}

}  // namespace kestrune::isoDirection
