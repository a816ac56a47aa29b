#pragma once
// A box collider: `size` is the full edge length per local axis, before the entity's scale.
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
 public:
  const glm::vec3& size() const { return size_; }
  void setSize(const glm::vec3& size) {
    size_ = size;
    changed();
  }

  physics::ShapeDesc shapeDesc(const glm::vec3& scale) const override {
    physics::ShapeDesc d;
    d.type = physics::ShapeType::box;
    d.halfExtents = 0.5f * glm::abs(size_ * scale);
    d.isTrigger = isTrigger();
    return d;
  }

 private:
  glm::vec3 size_{1.0f};  // world units before scale
};

}  // namespace engine
