#pragma once
// A capsule collider along one local axis; `height` runs end to end, caps included.
#include <algorithm>

#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void setRadius(float radius) {
    radius_ = radius;
    changed();
  }
  float height() const { return height_; }
  void setHeight(float height) {
    height_ = height;
    changed();
  }
  int direction() const { return direction_; }  // 0 x, 1 y, 2 z

  physics::ShapeDesc shapeDesc(const glm::vec3& scale) const override {
    const glm::vec3 s = glm::abs(scale);
    const float across = direction_ == 0 ? std::max(s.y, s.z) : direction_ == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    physics::ShapeDesc d;
    d.type = physics::ShapeType::capsule;
    d.axis = direction_;
    d.radius = radius_ * across;
    d.height = std::max(height_ * s[direction_], 2.0f * d.radius);
    d.isTrigger = isTrigger();
    return d;
  }

 private:
  float radius_ = 0.5f;  // world units before scale
  float height_ = 2.0f;  // world units before scale
  int direction_ = 1;
};

}  // namespace engine
