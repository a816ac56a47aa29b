#include "presentation/cameraStick.h"

#include "engine/core/Entity.h"
#include "engine/core/Transform.h"
#include "engine/math/MathUtil.h"

namespace kestrune {

glm::vec3 cameraHeading(const engine::Entity& camera) {
  glm::vec3 forward = camera.transform().forward() * glm::vec3(1, 0, 1);
  // A camera looking straight down has no heading on the ground; its up side stands in for it.
  if (engine::math::isZero(forward)) forward = camera.transform().up() * glm::vec3(1, 0, 1);
  return engine::math::isZero(forward) ? glm::vec3(0, 0, 1) : glm::normalize(forward);
}

glm::vec3 stickToWorld(const engine::Entity* camera, float h, float v) {
  if (camera == nullptr) return v * glm::vec3(0, 0, 1) + h * glm::vec3(1, 0, 0);
  return v * cameraHeading(*camera) + h * camera->transform().right();
}

}  // namespace kestrune
