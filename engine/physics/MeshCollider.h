#pragma once
// A static triangle mesh (the arena ground). Always static, even under a RigidBody: moving
// triangle soups are not supported.
#include <cstdint>
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

class MeshCollider : public Collider {
 public:
  // Vertices in the entity's own frame; three indices per triangle.
  void setMesh(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    changed();
  }
  const std::vector<glm::vec3>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }

  physics::ShapeDesc shapeDesc(const glm::vec3& scale) const override {
    physics::ShapeDesc d;
    d.type = physics::ShapeType::mesh;
    d.vertices.reserve(vertices_.size());
    for (const glm::vec3& v : vertices_) d.vertices.push_back(v * scale);
    d.indices = indices_;
    d.isTrigger = isTrigger();
    return d;
  }

 private:
  std::vector<glm::vec3> vertices_;
  std::vector<uint32_t> indices_;
};

}  // namespace engine
