#pragma once
// Shape and pose descriptions the physics wrapper's tests build their worlds from.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/PhysicsWorld.h"

namespace engine::physics::shapes {

inline ShapeDesc box(glm::vec3 halfExtents, int layer = 0, bool trigger = false) {
  ShapeDesc d;
  d.type = ShapeType::box;
  d.halfExtents = halfExtents;
  d.layer = layer;
  d.isTrigger = trigger;
  return d;
}

inline ShapeDesc sphere(float radius, int layer = 0, bool trigger = false) {
  ShapeDesc d;
  d.type = ShapeType::sphere;
  d.radius = radius;
  d.layer = layer;
  d.isTrigger = trigger;
  return d;
}

// At `position`, turned about the vertical axis by `yawDegrees`.
inline Pose at(glm::vec3 position, float yawDegrees = 0.0f) {
  return Pose{position, glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0))};
}

}  // namespace engine::physics::shapes
