/*
 * Builds indexed triangle meshes for the basic shapes. Each builder fills local vertex and index
 * arrays, mostly through addGrid, which bends a flat (u, v) grid into a surface by calling the
 * builder's point function; the cylinder adds its ends with addCap. The arrays are then moved into
 * a Mesh, whose constructor assigns an id and measures the bounds. The shared primitives come from
 * the same builders with their default sizes.
 */
#include "engine/render/Mesh.h"

#include <array>
#include <atomic>
#include <cmath>
#include <mutex>

#include <glm/geometric.hpp>

namespace engine {

namespace {
// Atomic, so meshes built on different threads still get distinct ids; counting starts at 1, which
// leaves 0 unassigned.
std::atomic<std::uint64_t> nextMeshId{1};
constexpr float pi = 3.14159265358979323846f;

// Adds a grid-shaped surface of (columns + 1) x (rows + 1) vertices: point(u, v) gives the
// position and normal for u, v in [0, 1]. Triangles are wound so that cross(du, dv) is the
// outward side when `outwardIsUxV`, otherwise the reverse.
template <class PointFn>
void addGrid(std::vector<MeshVertex>& vertices, std::vector<std::uint32_t>& indices, int columns,
             int rows, PointFn point, bool outwardIsUxV) {
  // Indices are offset by the vertices already present, so several surfaces can share one mesh.
  // Columns and rows must be at least 1, because both are divisors below.
  const auto base = static_cast<std::uint32_t>(vertices.size());
  for (int r = 0; r <= rows; ++r) {
    // The inclusive bound repeats the first column at u = 1 on closed shapes. Both ends of the
    // seam share a position but need different uv values, or the texture would run backwards
    // across the last cell.
    for (int c = 0; c <= columns; ++c) {
      const float u = static_cast<float>(c) / columns, v = static_cast<float>(r) / rows;
      MeshVertex vertex = point(u, v);
      // Overwrites whatever uv the point function returned, which is why the builders leave it
      // blank.
      vertex.uv = {u, v};
      vertices.push_back(vertex);
    }
  }
  const auto stride = static_cast<std::uint32_t>(columns + 1);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      // The cell's corners are a, b along u and d, e one row further along v. For the second cube
      // face base is 4 and stride 2, giving a = 4, b = 5, d = 6, e = 7 and the triangles 4 5 7 and
      // 4 7 6.
      const std::uint32_t a = base + r * stride + c, b = a + 1, d = a + stride, e = d + 1;
      if (outwardIsUxV) {
        indices.insert(indices.end(), {a, b, e, a, e, d});
      } else {
        indices.insert(indices.end(), {a, e, b, a, d, e});
      }
    }
  }
}
}  // namespace

// The id is taken once per construction, while a copied Mesh keeps the id of its source. A mesh
// without vertices keeps zero bounds.
Mesh::Mesh(std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices)
    : vertices_(std::move(vertices)), indices_(std::move(indices)), id_(nextMeshId++) {
  if (!vertices_.empty()) {
    boundsMin_ = boundsMax_ = vertices_.front().position;
    for (const auto& v : vertices_) {
      boundsMin_ = glm::min(boundsMin_, v.position);
      boundsMax_ = glm::max(boundsMax_, v.position);
    }
  }
}

// The first call builds all six shapes, and call_once makes concurrent callers wait until the
// array is filled. A new enumerator needs a larger array and its own line here, since the enum
// value is used directly as the index.
std::shared_ptr<const Mesh> Mesh::primitive(PrimitiveMesh kind) {
  static std::once_flag once;
  static std::array<std::shared_ptr<const Mesh>, 6> meshes;
  std::call_once(once, [] {
    meshes[static_cast<int>(PrimitiveMesh::cube)] = makeCube();
    meshes[static_cast<int>(PrimitiveMesh::sphere)] = makeSphere();
    meshes[static_cast<int>(PrimitiveMesh::cylinder)] = makeCylinder();
    meshes[static_cast<int>(PrimitiveMesh::capsule)] = makeCapsule();
    meshes[static_cast<int>(PrimitiveMesh::plane)] = makePlane();
    meshes[static_cast<int>(PrimitiveMesh::quad)] = makeQuad();
  });
  return meshes[static_cast<int>(kind)];
}

std::shared_ptr<Mesh> Mesh::makeCube(float size) {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  const float h = size * 0.5f;
  // Each face: outward normal n and two in-plane axes s, t with cross(s, t) = n.
  const std::array<std::array<glm::vec3, 3>, 6> faces{{
      {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)},
      {glm::vec3(-1, 0, 0), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0)},
      {glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), glm::vec3(1, 0, 0)},
      {glm::vec3(0, -1, 0), glm::vec3(1, 0, 0), glm::vec3(0, 0, 1)},
      {glm::vec3(0, 0, 1), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)},
      {glm::vec3(0, 0, -1), glm::vec3(0, 1, 0), glm::vec3(1, 0, 0)},
  }};
  // Faces share no vertices, giving 24 in all, because each corner needs a separate normal per
  // face for flat shading.
  for (const auto& f : faces) {
    const glm::vec3 n = f[0], s = f[1], t = f[2];
    addGrid(vertices, indices, 1, 1,
            [&](float u, float v) {
              MeshVertex vertex;
              vertex.position = (n + s * (u * 2 - 1) + t * (v * 2 - 1)) * h;
              vertex.normal = n;
              return vertex;
            },
            true);
  }
  return std::make_shared<Mesh>(std::move(vertices), std::move(indices));
}

std::shared_ptr<Mesh> Mesh::makeSphere(float radius, int segments, int rings) {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  // u runs around y (longitude), v from the south pole to the north pole.
  addGrid(vertices, indices, segments, rings,
          [&](float u, float v) {
            const float lon = u * 2 * pi, lat = (v - 0.5f) * pi;
            // The unit direction serves as both normal and, once scaled, position. Longitude 0
            // points along +z and grows toward +x, so u crossed with v points outward.
            const glm::vec3 n(std::cos(lat) * std::sin(lon), std::sin(lat),
                              std::cos(lat) * std::cos(lon));
            return MeshVertex{n * radius, n, {}};
          },
          true);
  return std::make_shared<Mesh>(std::move(vertices), std::move(indices));
}

namespace {
// A disc cap at height y facing up (+1) or down (-1).
void addCap(std::vector<MeshVertex>& vertices, std::vector<std::uint32_t>& indices, float radius,
            float y, float facing, int segments) {
  // The cap gets its own centre and rim vertices instead of reusing the side's, whose normals
  // point sideways and would round off the edge in lighting.
  const auto centre = static_cast<std::uint32_t>(vertices.size());
  vertices.push_back({{0, y, 0}, {0, facing, 0}, {0.5f, 0.5f}});
  for (int i = 0; i <= segments; ++i) {
    const float a = static_cast<float>(i) / segments * 2 * pi;
    const float x = std::sin(a), z = std::cos(a);
    // The uv maps the disc into the unit square around (0.5, 0.5), so the rim touches the middle
    // of each side.
    vertices.push_back({{x * radius, y, z * radius}, {0, facing, 0}, {0.5f + x * 0.5f, 0.5f + z * 0.5f}});
  }
  for (int i = 0; i < segments; ++i) {
    const std::uint32_t a = centre + 1 + i, b = a + 1;
    // Increasing angle turns +z toward +x: cross(+z, +x) = +y, so (centre, a, b) faces up.
    if (facing > 0) {
      indices.insert(indices.end(), {centre, a, b});
    } else {
      indices.insert(indices.end(), {centre, b, a});
    }
  }
}
}  // namespace

std::shared_ptr<Mesh> Mesh::makeCylinder(float radius, float height, int segments) {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  const float h = height * 0.5f;
  // One row is enough because the side is straight along y; the normals stay horizontal.
  addGrid(vertices, indices, segments, 1,
          [&](float u, float v) {
            const float a = u * 2 * pi;
            const glm::vec3 n(std::sin(a), 0, std::cos(a));
            return MeshVertex{{n.x * radius, -h + v * height, n.z * radius}, n, {}};
          },
          true);
  addCap(vertices, indices, radius, h, 1.0f, segments);
  addCap(vertices, indices, radius, -h, -1.0f, segments);
  return std::make_shared<Mesh>(std::move(vertices), std::move(indices));
}

std::shared_ptr<Mesh> Mesh::makeCapsule(float radius, float height, int segments, int ringsPerCap) {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  // With radius 0.5 and height 2 this is 0.5. A height below twice the radius gives 0, so the
  // shape becomes a sphere of that radius and is taller than asked.
  const float straight = std::max(0.0f, height * 0.5f - radius);  // half of the cylinder part
  // The extra row is the straight band: 6 rings per cap make 13 rows of cells and 14 rows of
  // vertices.
  const int rows = ringsPerCap * 2 + 1;
  // One grid: the south hemisphere, one straight band, the north hemisphere.
  addGrid(vertices, indices, segments, rows,
          [&](float u, float v) {
            const float lon = u * 2 * pi;
            // Recovers the whole row number from v; rounding matters because row / rows * rows may
            // land just below the integer.
            const int row = static_cast<int>(std::lround(v * rows));
            float lat = 0, offset = 0;
            if (row <= ringsPerCap) {
              lat = (static_cast<float>(row) / ringsPerCap - 1.0f) * pi * 0.5f;
              offset = -straight;
            } else {
              // The equator appears twice, once per hemisphere. With 6 rings, row 6 has latitude 0
              // at the lower offset and row 7 latitude 0 at the upper one, and the band joins
              // them.
              lat = (static_cast<float>(row - ringsPerCap - 1) / ringsPerCap) * pi * 0.5f;
              offset = straight;
            }
            const glm::vec3 n(std::cos(lat) * std::sin(lon), std::sin(lat),
                              std::cos(lat) * std::cos(lon));
            return MeshVertex{n * radius + glm::vec3(0, offset, 0), n, {}};
          },
          true);
  return std::make_shared<Mesh>(std::move(vertices), std::move(indices));
}

std::shared_ptr<Mesh> Mesh::makePlane(float size, int cells) {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  const float h = size * 0.5f;
  // u along x, v along z: cross(+x, +z) = -y, so +y outward needs the reverse winding.
  addGrid(vertices, indices, cells, cells,
          [&](float u, float v) {
            return MeshVertex{{-h + u * size, 0, -h + v * size}, {0, 1, 0}, {}};
          },
          false);
  return std::make_shared<Mesh>(std::move(vertices), std::move(indices));
}

std::shared_ptr<Mesh> Mesh::makeQuad(float size) {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  const float h = size * 0.5f;
  // u along x, v along y: cross(+x, +y) = +z; the front faces -z, so reverse.
  addGrid(vertices, indices, 1, 1,
          [&](float u, float v) {
            return MeshVertex{{-h + u * size, -h + v * size, 0}, {0, 0, -1}, {}};
          },
          false);
  return std::make_shared<Mesh>(std::move(vertices), std::move(indices));
}

}  // namespace engine
