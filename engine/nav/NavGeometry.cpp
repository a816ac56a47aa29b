/*
 * Collects world-space triangles for the bake. Boxes and ground rectangles are turned into small
 * local meshes and go through addMesh, which checks, places and appends them.
 */
#include "engine/nav/NavGeometry.h"

namespace engine::nav {

void NavGeometry::addMesh(const std::vector<glm::vec3>& localVertices, const std::vector<uint32_t>& localIndices,
                          const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale) {
  // Leftover indices that make no full triangle are dropped: 8 indices give 8 / 3 * 3 = 6.
  const size_t whole = localIndices.size() / 3 * 3;
  for (size_t i = 0; i < whole; ++i) {
    if (localIndices[i] >= localVertices.size()) return;  // a broken mesh adds nothing
  }
  // Local indices count from this mesh's first vertex. With 8 vertices already present, local
  // index 3 becomes 11.
  const auto base = uint32_t(vertices.size());
  for (const glm::vec3& v : localVertices) vertices.push_back(position + rotation * (v * scale));
  for (size_t i = 0; i < whole; ++i) indices.push_back(base + localIndices[i]);
}

void NavGeometry::addBox(const glm::vec3& center, const glm::vec3& halfExtents, const glm::quat& rotation) {
  const glm::vec3 h = halfExtents;
  // Corners 0 to 3 go round the bottom and corner i + 4 lies straight above corner i; the face
  // table relies on this.
  const std::vector<glm::vec3> corners = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z},
                                          {-h.x, h.y, -h.z},  {h.x, h.y, -h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
  // Outward faces; the top is what an agent could stand on, the sides block.
  const std::vector<uint32_t> faces = {4, 6, 5, 4, 7, 6,  // top
                                       0, 1, 2, 0, 2, 3,  // bottom
                                       0, 4, 5, 0, 5, 1,  // -z
                                       3, 2, 6, 3, 6, 7,  // +z
                                       0, 3, 7, 0, 7, 4,  // -x
                                       1, 5, 6, 1, 6, 2};  // +x
  addMesh(corners, faces, center, rotation);
}

void NavGeometry::addGround(float minX, float minZ, float maxX, float maxZ, float y) {
  // The order 0, 2, 1 makes the normal point to +y; reversed, the ground would face down and not
  // count as walkable.
  addMesh({{minX, y, minZ}, {maxX, y, minZ}, {maxX, y, maxZ}, {minX, y, maxZ}}, {0, 2, 1, 0, 3, 2});
}

}  // namespace engine::nav
