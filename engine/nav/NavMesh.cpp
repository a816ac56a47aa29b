/*
 * Turns triangle geometry into a Detour navigation mesh and answers nearest-point and path queries
 * on it. A bake looks for a finished tile first in the process-wide BakeCache, then in the bake
 * directory if one is set, and only then runs Recast through buildTile. Whatever the source, the
 * tile ends in load, which gives Detour a private copy and sets up the query object. The cache is
 * shared by the meshes of the process and guards its state with a mutex, which is not held while a
 * tile is built or a file is read.
 */
#include "engine/nav/NavMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "engine/nav/BakeFiles.h"
#include "engine/nav/NavMeshImpl.h"
#include "engine/util/Fnv.h"
#include "engine/util/Log.h"

namespace engine::nav {

namespace {

constexpr int kMaxQueryNodes = 4096;     // search nodes of one path query
constexpr int kMaxPathPolygons = 1024;   // polygons along one path
constexpr unsigned short kWalkFlag = 1;  // the one polygon flag: walkable

// Frees a Recast build object when the bake leaves, whichever way.
template <class T, void (*Free)(T*)>
struct Owned {
  T* value;
  explicit Owned(T* v) : value(v) {}
  ~Owned() { Free(value); }
  // A copy would free the same object twice.
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  T* operator->() const { return value; }
  T& operator*() const { return *value; }
};

// Bakes kept for the life of the process. A run of many matches on one arena bakes the same
// triangles with the same settings each time; the bake is deterministic, so the packed tile of
// the first one (as it was before Detour linked it) stands for all the others.
class BakeCache {
 public:
  using Baked = BakedTile;

  static uint64_t key(const NavGeometry& geometry, const NavBakeSettings& settings) {
    Fnv1a hash;  // over the exact bytes
    const auto mix = [&](const void* bytes, size_t size) { hash.bytes(bytes, size); };
    // The counts go in first, so equal bytes split differently between vertices and indices still
    // give different input to the hash.
    const uint64_t counts[2] = {geometry.vertices.size(), geometry.indices.size()};
    mix(counts, sizeof(counts));
    mix(geometry.vertices.data(), geometry.vertices.size() * sizeof(glm::vec3));
    mix(geometry.indices.data(), geometry.indices.size() * sizeof(uint32_t));
    mix(&settings, sizeof(settings));
    return hash.value();
  }

  // Copies the kept tile of exactly this input into `out`; false when there is none.
  bool find(uint64_t hash, const NavGeometry& geometry, const NavBakeSettings& settings, Baked& out) {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < entries_.size(); ++i) {
      Entry& e = entries_[i];
      if (e.hash != hash || !same(e, geometry, settings)) continue;  // a hash alone could collide
      // The copy must come before the rotate: e names a slot in the vector, and afterwards that
      // slot holds another entry.
      out = e.baked;
      // Moves the hit to the front and shifts those before it back by one. With entries A B C D
      // and a hit at i = 2, the result is C A B D.
      std::rotate(entries_.begin(), entries_.begin() + ptrdiff_t(i), entries_.begin() + ptrdiff_t(i) + 1);
      ++hits_;
      return true;
    }
    return false;
  }

  void store(uint64_t hash, const NavGeometry& geometry, const NavBakeSettings& settings, Baked baked) {
    std::lock_guard lock(mutex_);
    // The order kept by find makes the back the right one to drop. Removing before inserting keeps
    // the count at kEntries or below.
    if (entries_.size() == kEntries) entries_.pop_back();  // the least recently used
    entries_.insert(entries_.begin(), Entry{hash, geometry.vertices, geometry.indices, settings, std::move(baked)});
  }

  void clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }

  uint64_t hits() {
    std::lock_guard lock(mutex_);
    return hits_;
  }

  std::filesystem::path directory() {
    std::lock_guard lock(mutex_);
    return directory_;
  }
  void setDirectory(std::filesystem::path directory) {
    std::lock_guard lock(mutex_);
    directory_ = std::move(directory);
  }
  uint64_t fileHits() {
    std::lock_guard lock(mutex_);
    return fileHits_;
  }
  void countFileHit() {
    std::lock_guard lock(mutex_);
    ++fileHits_;
  }

  // Created on first use, which the language makes safe when several threads arrive at once.
  static BakeCache& instance() {
    static BakeCache cache;
    return cache;
  }

 private:
  static constexpr size_t kEntries = 4;  // arenas kept; each is a few hundred kilobytes
  // Twelve floats leave no room for padding, whose undefined bytes could make equal settings hash
  // and compare as different. A new field stops the build here; it must keep the struct free of
  // padding, as the bake file header writes the raw bytes too.
  static_assert(sizeof(NavBakeSettings) == 12 * sizeof(float), "settings are compared as bytes");

  struct Entry {
    uint64_t hash;
    std::vector<glm::vec3> vertices;
    std::vector<uint32_t> indices;
    NavBakeSettings settings;
    Baked baked;
  };

  static bool same(const Entry& e, const NavGeometry& geometry, const NavBakeSettings& settings) {
    // Bytes, not values: only the very same input is sure to bake to the very same mesh.
    const auto equalBytes = [](const auto& a, const auto& b) {
      // Sizes are compared first so that memcmp stays inside both arrays, and empty arrays skip it
      // because their data pointer may be null.
      return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
    };
    return equalBytes(e.vertices, geometry.vertices) && equalBytes(e.indices, geometry.indices) &&
           std::memcmp(&e.settings, &settings, sizeof(settings)) == 0;
  }

  std::mutex mutex_;
  std::vector<Entry> entries_;  // most recently used first
  uint64_t hits_ = 0;
  std::filesystem::path directory_;  // empty: no files
  uint64_t fileHits_ = 0;
};

// Declared ahead because bake calls it; the definition follows further down.
Result<BakedTile> buildTile(const NavGeometry& geometry, const NavBakeSettings& s);

}  // namespace

void NavMesh::forgetBakes() { BakeCache::instance().clear(); }
uint64_t NavMesh::reusedBakes() { return BakeCache::instance().hits(); }
void NavMesh::setBakeDirectory(std::filesystem::path directory) { BakeCache::instance().setDirectory(std::move(directory)); }
uint64_t NavMesh::bakesReadFromFiles() { return BakeCache::instance().fileHits(); }

NavMesh::Impl::Impl() {
  // Detour lets a polygon pass when it shares at least one flag with the include set. Even with
  // all bits set here, a polygon whose flags are 0 is refused, which keeps out those that
  // buildTile did not mark with kWalkFlag.
  filter.setIncludeFlags(0xffff);
  filter.setExcludeFlags(0);
}

NavMesh::Impl::~Impl() { clear(); }

void NavMesh::Impl::clear() {
  // The query goes first because it refers to the mesh. Detour's free functions accept null, and
  // resetting the pointers below makes a second clear harmless and valid() false.
  dtFreeNavMeshQuery(query);
  dtFreeNavMesh(mesh);
  query = nullptr;
  mesh = nullptr;
  polygons = 0;
}

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;

void NavMesh::clear() { impl_->clear(); }
bool NavMesh::valid() const { return impl_->mesh != nullptr; }
int NavMesh::polygonCount() const { return impl_->polygons; }
const NavBakeSettings& NavMesh::settings() const { return impl_->settings; }

Result<void> NavMesh::bake(const NavGeometry& geometry, const NavBakeSettings& s) {
  // The old mesh goes before anything can fail, so after a failed bake the object holds no mesh
  // rather than one of other geometry.
  impl_->clear();
  impl_->settings = s;
  const int vertexCount = int(geometry.vertices.size());
  const int triangleCount = int(geometry.triangleCount());
  if (vertexCount == 0 || triangleCount == 0) return fail("no geometry to bake");
  // Written as a negated comparison so that NaN is refused as well.
  if (!(s.cellSize > 0.0f) || !(s.cellHeight > 0.0f)) return fail("cell size and height must be positive");
  // The members of NavGeometry are public, so indices may have been added without addMesh's check.
  // Recast would read outside the vertex array on a bad one.
  for (uint32_t index : geometry.indices) {
    if (index >= geometry.vertices.size()) return fail("a triangle index is out of range");
  }

  BakeCache& cache = BakeCache::instance();
  const uint64_t hash = BakeCache::key(geometry, s);
  BakeCache::Baked baked;
  if (cache.find(hash, geometry, s, baked)) return load(baked.data, baked.polygons);
  // Read once, so that the lookup and the later write use the same directory even if another
  // thread changes it in between.
  const std::filesystem::path directory = cache.directory();
  if (!directory.empty()) {
    // A file that is missing, damaged, foreign, or that Detour turns down (another build of the
    // library, say) is baked over: the file only ever saves time, so why it failed is not news.
    if (Result<BakedTile> kept = readBakeFile(directory, hash, geometry, s);
        kept && load(kept->data, kept->polygons)) {
      // Reached only once Detour has accepted the tile, so a file it turns down is neither counted
      // nor put in the cache.
      cache.countFileHit();
      cache.store(hash, geometry, s, std::move(kept).value());
      return {};
    }
  }
  // If a file was read but load refused it, load has already cleared the Impl, so the bake goes on
  // from an empty one.
  Result<BakedTile> built = buildTile(geometry, s);
  if (!built) return fail(built.error());
  baked = std::move(built).value();
  if (!directory.empty()) {
    // Not keeping the file costs the next process a bake, nothing more: say so and go on.
    if (Result<void> kept = writeBakeFile(directory, hash, geometry, s, baked); !kept) {
      log::warn("could not keep the navigation bake: " + kept.error());
    }
  }
  // Passed as a copy, not moved, because load still reads baked on the next line.
  cache.store(hash, geometry, s, baked);
  return load(baked.data, baked.polygons);
}

namespace {

// Runs Recast over valid input and packs the result as one Detour tile.
Result<BakedTile> buildTile(const NavGeometry& geometry, const NavBakeSettings& s) {
  const int vertexCount = int(geometry.vertices.size());
  const int triangleCount = int(geometry.triangleCount());
  std::vector<float> vertices;
  vertices.reserve(geometry.vertices.size() * 3);
  for (const glm::vec3& v : geometry.vertices) vertices.insert(vertices.end(), {v.x, v.y, v.z});
  // Recast takes signed indices. Only whole triangles are copied, so one or two trailing indices
  // are left out.
  std::vector<int> triangles(geometry.indices.begin(), geometry.indices.begin() + ptrdiff_t(triangleCount) * 3);

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Recast counts in cells, and each rounding errs on the strict side: height and radius go up,
  // climb goes down. With cells of 0.25 both ways, a height of 1.9 is 7.6 cells and becomes 8, a
  // climb of 0.4 is 1.6 and becomes 1, a radius of 0.6 is 2.4 and becomes 3.
  cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = int(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = int(s.edgeMaxLength / cfg.cs);
  cfg.maxSimplificationError = s.edgeMaxError;
  // The settings give the side of a square in cells, Recast wants its area: a size of 8 means 64
  // cells.
  cfg.minRegionArea = int(s.regionMinSize * s.regionMinSize);
  cfg.mergeRegionArea = int(s.regionMergeSize * s.regionMergeSize);
  cfg.maxVertsPerPoly = 6;
  // Recast takes either 0, which turns height sampling off, or a distance of at least 0.9 cells;
  // smaller settings therefore become 0.
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : cfg.cs * s.detailSampleDistance;
  cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
  rcCalcBounds(vertices.data(), vertexCount, cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  if (cfg.width <= 0 || cfg.height <= 0) return fail("the geometry has no extent on the ground plane");
  // Bounds memory and time, since the grid has width * height columns. With a cell size of 0.25,
  // 4000 cells span 1000 world units.
  if (cfg.width > 4000 || cfg.height > 4000) return fail("the geometry is too large for the cell size");

  rcContext context(false);
  Owned<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
  if (!rcCreateHeightfield(&context, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    return fail("could not allocate the height field");
  }
  // Area 0 means not walkable. The next call marks only triangles whose upward normal is within
  // the slope limit; the others are still rasterised and so act as obstacles.
  std::vector<unsigned char> areas(size_t(triangleCount), 0);
  rcMarkWalkableTriangles(&context, cfg.walkableSlopeAngle, vertices.data(), vertexCount, triangles.data(),
                          triangleCount, areas.data());
  if (!rcRasterizeTriangles(&context, vertices.data(), vertexCount, triangles.data(), areas.data(), triangleCount,
                            *solid, cfg.walkableClimb)) {
    return fail("could not rasterise the triangles");
  }
  // The filters work on the solid spans, so they must run before the compact field is built from
  // them. The first one makes low steps within the climb height walkable; the next two then take
  // away ledges and places without enough headroom, including among the spans just added.
  rcFilterLowHangingWalkableObstacles(&context, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&context, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&context, cfg.walkableHeight, *solid);

  Owned<rcCompactHeightfield, rcFreeCompactHeightfield> compact(rcAllocCompactHeightfield());
  if (!rcBuildCompactHeightfield(&context, cfg.walkableHeight, cfg.walkableClimb, *solid, *compact)) {
    return fail("could not build the compact height field");
  }
  // Pulls the walkable area back from walls and edges by the agent's radius, so that a path for
  // the agent's centre keeps its body clear. It has to precede the distance field and the regions,
  // which are computed from the area that remains.
  if (!rcErodeWalkableArea(&context, cfg.walkableRadius, *compact)) return fail("could not erode the area");
  if (!rcBuildDistanceField(&context, *compact)) return fail("could not build the distance field");
  // The regions are grown from the distance field built just above. The border is 0 because the
  // whole geometry is a single tile with no neighbours to match.
  if (!rcBuildRegions(&context, *compact, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    return fail("could not build the regions");
  }
  Owned<rcContourSet, rcFreeContourSet> contours(rcAllocContourSet());
  if (!rcBuildContours(&context, *compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
    return fail("could not trace the contours");
  }
  Owned<rcPolyMesh, rcFreePolyMesh> polygons(rcAllocPolyMesh());
  if (!rcBuildPolyMesh(&context, *contours, cfg.maxVertsPerPoly, *polygons)) {
    return fail("could not build the polygons");
  }
  Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> detail(rcAllocPolyMeshDetail());
  if (!rcBuildPolyMeshDetail(&context, *polygons, *compact, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail)) {
    return fail("could not build the detail mesh");
  }
  if (polygons->npolys == 0) return fail("nothing walkable in the geometry");
  // Polygons refer to vertices by 16-bit numbers, and 0xffff is reserved for an unused corner.
  if (polygons->nverts >= 0xffff) return fail("too many vertices for one mesh");
  for (int i = 0; i < polygons->npolys; ++i) {
    polygons->flags[i] = polygons->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
  }

  dtNavMeshCreateParams params;
  // Fields not set below stay zero, which means no off-mesh connections and a tile at position 0,
  // 0.
  std::memset(&params, 0, sizeof(params));
  params.verts = polygons->verts;
  params.vertCount = polygons->nverts;
  params.polys = polygons->polys;
  params.polyAreas = polygons->areas;
  params.polyFlags = polygons->flags;
  params.polyCount = polygons->npolys;
  params.nvp = polygons->nvp;
  params.detailMeshes = detail->meshes;
  params.detailVerts = detail->verts;
  params.detailVertsCount = detail->nverts;
  params.detailTris = detail->tris;
  params.detailTriCount = detail->ntris;
  // These three are in world units, unlike the cell counts in cfg.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  rcVcopy(params.bmin, polygons->bmin);
  rcVcopy(params.bmax, polygons->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  // The bounding volume tree lets nearest-polygon searches skip most of the tile instead of
  // testing each polygon.
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) return fail("could not pack the navigation data");
  BakedTile tile;
  tile.data.assign(data, data + dataSize);
  // The block came from Detour's allocator and must go back through dtFree; the vector holds its
  // own copy by now.
  dtFree(data);
  tile.polygons = polygons->npolys;
  return tile;
}

}  // namespace

Result<void> NavMesh::load(const std::vector<unsigned char>& tile, int polygonCount) {
  // Detour links the tile in place and frees it with the mesh: it gets its own copy.
  auto* data = static_cast<unsigned char*>(dtAlloc(int(tile.size()), DT_ALLOC_PERM));
  if (data == nullptr) return fail("could not load the navigation data");
  std::memcpy(data, tile.data(), tile.size());
  const int dataSize = int(tile.size());
  impl_->mesh = dtAllocNavMesh();
  if (impl_->mesh == nullptr || dtStatusFailed(impl_->mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
    // A failed init has not taken over the tile, so it is freed here. After a successful init the
    // mesh owns it, and the failure branch below must leave it to clear.
    dtFree(data);
    impl_->clear();
    return fail("could not load the navigation data");
  }
  impl_->query = dtAllocNavMeshQuery();
  if (impl_->query == nullptr || dtStatusFailed(impl_->query->init(impl_->mesh, kMaxQueryNodes))) {
    impl_->clear();
    return fail("could not set up the mesh queries");
  }
  // Set only once both objects are ready; on the failure paths clear has left the count at 0.
  impl_->polygons = polygonCount;
  return {};
}

std::optional<glm::vec3> NavMesh::nearestPoint(const glm::vec3& point, float maxDistance) const {
  // The negated comparison also turns away a NaN distance.
  if (!valid() || !(maxDistance >= 0.0f)) return std::nullopt;
  const float center[3] = {point.x, point.y, point.z};
  const float extents[3] = {maxDistance, maxDistance, maxDistance};
  dtPolyRef ref = 0;
  float nearest[3];
  // Detour reports success with a reference of 0 when no polygon lies in the search box, so both
  // are checked.
  if (dtStatusFailed(impl_->query->findNearestPoly(center, extents, &impl_->filter, &ref, nearest)) || ref == 0) {
    return std::nullopt;
  }
  // For a maxDistance of 1, a point off by 0.9 in both x and z fits the box but is about 1.27
  // away, and is refused.
  const glm::vec3 found(nearest[0], nearest[1], nearest[2]);
  // The search box is a cube; the answer must lie within the sphere.
  if (glm::length(found - point) > maxDistance) return std::nullopt;
  return found;
}

std::optional<std::vector<glm::vec3>> NavMesh::findPath(const glm::vec3& from, const glm::vec3& to,
                                                        float snapDistance) const {
  if (!valid()) return std::nullopt;
  const float extents[3] = {snapDistance, snapDistance, snapDistance};
  const float start[3] = {from.x, from.y, from.z};
  const float end[3] = {to.x, to.y, to.z};
  dtPolyRef startRef = 0;
  dtPolyRef endRef = 0;
  float startPoint[3];
  float endPoint[3];
  // The status of these two searches is not needed: the references start at 0 and stay so when a
  // search fails or finds nothing, which the test below catches.
  impl_->query->findNearestPoly(start, extents, &impl_->filter, &startRef, startPoint);
  impl_->query->findNearestPoly(end, extents, &impl_->filter, &endRef, endPoint);
  if (startRef == 0 || endRef == 0) return std::nullopt;

  std::vector<dtPolyRef> corridor(kMaxPathPolygons);
  int corridorCount = 0;
  const dtStatus status = impl_->query->findPath(startRef, endRef, startPoint, endPoint, &impl_->filter,
                                                 corridor.data(), &corridorCount, kMaxPathPolygons);
  // A partial result does not count as failed. When the target can't be reached, or the search
  // runs out of nodes or corridor space, the path returned ends short of `to`; a caller that cares
  // must compare the last point.
  if (dtStatusFailed(status) || corridorCount == 0) return std::nullopt;
  // A partial path ends at the polygon nearest the target: aim for the closest point on it.
  float target[3] = {endPoint[0], endPoint[1], endPoint[2]};
  if (corridor[size_t(corridorCount - 1)] != endRef) {
    impl_->query->closestPointOnPoly(corridor[size_t(corridorCount - 1)], endPoint, target, nullptr);
  }
  std::vector<float> corners(size_t(kMaxPathPolygons) * 3);
  int cornerCount = 0;
  // Pulls the corridor of polygons tight into corner points, from startPoint to target. The two
  // null arguments are the corner flags and polygon references, which are not used here.
  if (dtStatusFailed(impl_->query->findStraightPath(startPoint, target, corridor.data(), corridorCount, corners.data(),
                                                    nullptr, nullptr, &cornerCount, kMaxPathPolygons))) {
    return std::nullopt;
  }
  std::vector<glm::vec3> path;
  path.reserve(size_t(cornerCount));
  // Corners are packed as x, y, z: corner 2 is read from floats 6, 7 and 8.
  for (size_t i = 0; i < size_t(cornerCount); ++i) path.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
  return path;
}

}  // namespace engine::nav
