#include "ai/testlocalavoid.h"

#include "engine/core/Entity.h"
#include "engine/core/Transform.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/RigidBody.h"

namespace kestrune {

void testlocalavoid::onPhysicsStep() {
  if (!target || !rb) return;
  const glm::vec3 offset = target->transform().position() - transform().position();
  // On the target the direction is zero (not NaN), so the body stops there.
  const glm::vec3 dir = engine::math::isZero(offset) ? glm::vec3(0.0f) : glm::normalize(offset);
  rb->setVelocity(dir * kSpeed);
  const glm::vec3 heading(dir.x, 0.0f, dir.z);
  // Straight above or below the target, or on it, there is no heading: keep the facing.
  if (!engine::math::isZero(heading)) transform().setRotation(engine::math::lookRotation(heading));
}

}  // namespace kestrune
