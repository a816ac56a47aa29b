#pragma once
// Triangle meshes on the CPU side, and the primitives the game builds its geometry from.
// Coordinates use the engine frame (x right, y up, z forward); triangles wind counter-clockwise
// when seen from outside in that frame's right-hand sense, i.e. cross(b - a, c - a) points out.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

struct MeshVertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  glm::vec2 uv{0.0f};
};

enum class PrimitiveMesh { cube, sphere, cylinder, capsule, plane, quad };

class Mesh {
 public:
  Mesh(std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices);

  const std::vector<MeshVertex>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }
  std::uint64_t id() const { return id_; }
  // Axis-aligned bounds in local space.
  glm::vec3 boundsMin() const { return boundsMin_; }
  glm::vec3 boundsMax() const { return boundsMax_; }

  // Shared primitives, built once per process. Sizes follow the usual unit shapes:
  // cube 1 x 1 x 1; sphere diameter 1; cylinder diameter 1, height 2; capsule diameter 1,
  // height 2; plane 10 x 10 on x-z facing +y; quad 1 x 1 on x-y facing -z (toward a camera
  // that looks along +z, the way sprites face).
  static std::shared_ptr<const Mesh> primitive(PrimitiveMesh kind);

  static std::shared_ptr<Mesh> makeCube(float size = 1.0f);
  static std::shared_ptr<Mesh> makeSphere(float radius = 0.5f, int segments = 20, int rings = 12);
  // Segment counts suit objects a few percent of the screen tall, as the battle shows them;
  // the software rasteriser pays for every triangle, so the defaults stay modest. Segment
  // counts are multiples of 4 so the outline reaches the full width on both axes.
  static std::shared_ptr<Mesh> makeCylinder(float radius = 0.5f, float height = 2.0f,
                                            int segments = 20);
  static std::shared_ptr<Mesh> makeCapsule(float radius = 0.5f, float height = 2.0f,
                                           int segments = 20, int ringsPerCap = 6);
  static std::shared_ptr<Mesh> makePlane(float size = 10.0f, int cells = 10);
  static std::shared_ptr<Mesh> makeQuad(float size = 1.0f);

 private:
  std::vector<MeshVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::uint64_t id_;
  glm::vec3 boundsMin_{0.0f};
  glm::vec3 boundsMax_{0.0f};
};

using MeshPtr = std::shared_ptr<const Mesh>;

}  // namespace engine
