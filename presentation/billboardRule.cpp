/*
 * Finds the tagged camera and turns an object towards it in one of two ways.
 */
#include "presentation/billboardRule.h"

#include <glm/glm.hpp>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/render/Camera.h"

namespace kestrune::billboardRule {

engine::Ref<engine::Camera> mainCamera(engine::World& world) {
  engine::Entity* holder = world.findWithTag("MainCamera");
  return holder ? holder->get<engine::Camera>() : nullptr;
}

void apply(engine::Transform& self, const engine::Camera& camera, bool usePosition) {
  const engine::Transform& view = camera.transform();
  // Copying the rotation keeps objects parallel to the screen wherever they stand; the position
  // mode below gives each its own angle.
  if (!usePosition) {
    self.setRotation(view.rotation());
    return;
  }
  const glm::vec3 toCamera = view.position() - self.position();
  // Normalizing a zero vector would give an invalid rotation, so the old one is kept.
  if (engine::math::isZero(toCamera)) return;  // no direction to face from the camera's own spot
  self.setRotation(engine::math::lookRotation(-glm::normalize(toCamera), glm::vec3(0, 1, 0)));
}

}  // namespace kestrune::billboardRule
