#pragma once
// Triangle soup that a navigation mesh is baked from: the scene's static ground and obstacles.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::nav {

struct NavGeometry {
  std::vector<glm::vec3> vertices;  // world units
  std::vector<uint32_t> indices;    // three per triangle, counter-clockwise seen from above for ground

  // Appends triangles given in a local frame, placed by position, rotation and scale.
  void addMesh(const std::vector<glm::vec3>& localVertices, const std::vector<uint32_t>& localIndices,
               const glm::vec3& position = glm::vec3(0.0f), const glm::quat& rotation = glm::quat(1, 0, 0, 0),
               const glm::vec3& scale = glm::vec3(1.0f));
  // A solid box (all six faces) centred at `center`, half extents in its own frame.
  void addBox(const glm::vec3& center, const glm::vec3& halfExtents, const glm::quat& rotation = glm::quat(1, 0, 0, 0));
  // A flat rectangle at height y from (minX, minZ) to (maxX, maxZ), facing up.
  void addGround(float minX, float minZ, float maxX, float maxZ, float y = 0.0f);

  size_t triangleCount() const { return indices.size() / 3; }
};

}  // namespace engine::nav
