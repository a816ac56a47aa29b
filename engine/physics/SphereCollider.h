#pragma once
// A sphere collider; a non-uniform scale uses its largest axis.
#include <algorithm>

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void setRadius(float radius) {
    radius_ = radius;
    changed();
  }

  physics::ShapeDesc shapeDesc(const glm::vec3& scale) const override {
    const glm::vec3 s = glm::abs(scale);
    physics::ShapeDesc d;
    d.type = physics::ShapeType::sphere;
    d.radius = radius_ * std::max({s.x, s.y, s.z});
    d.isTrigger = isTrigger();
    return d;
  }

 private:
  float radius_ = 0.5f;  // world units before scale
};

}  // namespace engine
