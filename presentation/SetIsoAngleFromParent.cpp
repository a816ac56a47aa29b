/*
 * On each enabling, turns the parent's yaw into a roll within a fixed camera-facing rotation;
 * without a parent the yaw counts as 0.
 */
#include "presentation/SetIsoAngleFromParent.h"

#include <cmath>

#include "engine/core/Entity.h"
#include "engine/math/MathUtil.h"

namespace kestrune {

float SetIsoAngleFromParent::GetIsoAngle(float angle) {
  const float magnitude = std::abs(angle);
  float base = 0.0f;
  if (magnitude <= 90.0f) {
    base = 0.0f;
  } else if (magnitude <= 270.0f) {
    base = 180.0f;
  } else if (magnitude <= 360.0f) {
    base = 360.0f;
  }
  // For 135 degrees base is 180 and atan(-0.5) about -26.6, giving about 153.4.
  return base + std::atan(0.5f * std::tan(angle * 0.017453292f)) * 57.29578f;
}

void SetIsoAngleFromParent::onEnable() {
  const engine::Entity* parent = entity().parent();
  const float parentYaw = parent ? parent->transform().eulerAngles().y : 0.0f;
  const float z = GetIsoAngle(135.0f - parentYaw);
  transform().setRotation(engine::math::euler(30.0f, 45.0f, z));
}

}  // namespace kestrune
