#pragma once
// A baked navigation mesh and the queries on it: the nearest point on the mesh and paths.
//
// Baking is an explicit call (the battle scene bakes when it loads). The mesh is one piece: for
// the 200 x 200 arena at the default cell size that is about 500 x 500 cells, well within one
// tile, and one tile keeps the queries simple.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/nav/NavGeometry.h"
#include "engine/util/Result.h"

namespace engine::nav {

struct NavBakeSettings {
  float cellSize = 0.4f;          // world units per cell across
  float cellHeight = 0.2f;        // world units per cell up
  float agentRadius = 1.0f;       // world units kept clear of walls
  float agentHeight = 2.0f;       // world units of headroom
  float agentMaxClimb = 0.6f;     // world units of step an agent walks up
  float agentMaxSlope = 45.0f;    // degrees
  float regionMinSize = 8.0f;     // cells (square root of the area) below which islands are dropped
  float regionMergeSize = 20.0f;  // cells (square root of the area) below which regions merge
  float edgeMaxLength = 12.0f;    // world units
  float edgeMaxError = 1.3f;      // cells
  float detailSampleDistance = 6.0f;  // cells
  float detailSampleMaxError = 1.0f;  // cell heights
};

class NavMesh {
 public:
  NavMesh();
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Replaces the current mesh. On failure the mesh is empty. A bake of the very same triangles
  // with the very same settings as one earlier in the process (one of the last few different
  // ones) reuses that result instead of running again: same mesh, same answers.
  Result<void> bake(const NavGeometry& geometry, const NavBakeSettings& settings = {});
  void clear();
  bool valid() const;
  int polygonCount() const;
  const NavBakeSettings& settings() const;

  // The nearest point of the mesh to `point` within maxDistance (world units), if any.
  std::optional<glm::vec3> nearestPoint(const glm::vec3& point, float maxDistance) const;
  // Corner points of the shortest path from `from` to `to` (both snapped to the mesh within
  // snapDistance), starting at the start point and ending at the end point. A target that
  // cannot be reached gives the path to the reachable point nearest to it.
  std::optional<std::vector<glm::vec3>> findPath(const glm::vec3& from, const glm::vec3& to,
                                                 float snapDistance = 4.0f) const;

  // The process-wide store of earlier bakes: emptied (the next bake of anything runs in full), and
  // how many bakes it has answered so far.
  static void forgetBakes();
  static uint64_t reusedBakes();
  // A directory that keeps bakes across processes too (one file per input, named by a hash of it;
  // a file is used only for the very same input): a process that bakes a layout baked before by
  // any process reads the result instead of baking. Empty (the default): the process alone keeps
  // them. forgetBakes leaves the files alone. How many bakes were read from files so far.
  static void setBakeDirectory(std::filesystem::path directory);
  static uint64_t bakesReadFromFiles();

  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  Result<void> load(const std::vector<unsigned char>& tile, int polygonCount);

  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::nav
