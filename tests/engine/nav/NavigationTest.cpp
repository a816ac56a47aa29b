// Navigation mesh baking, its queries, and agents walking a headless World.
#include "engine/nav/NavigationSystem.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"

namespace engine {
namespace {

// Fifty such frames make one second, which is how the step counts below translate into time.
constexpr float kFrame = 0.02f;  // seconds

// A 40 x 40 plane with a 10 x 4 x 10 block in its middle (x, z from 15 to 25).
nav::NavGeometry planeWithBlock() {
  nav::NavGeometry g;
  g.addGround(0, 0, 40, 40);
  // The box is given by its centre and half extents: 20 ± 5 in x and z, 2 ± 2 in height.
  g.addBox({20, 2, 20}, {5, 2, 5});
  return g;
}

// Points on the block's top, at a height of about 4, do not count as inside. The margin widens
// only x and z.
bool insideBlock(const glm::vec3& p, float margin = 0.0f) {
  return p.x > 15 - margin && p.x < 25 + margin && p.z > 15 - margin && p.z < 25 + margin && p.y < 3.9f;
}

TEST(NavMesh, BakesAPlaneWithAnObstacle) {
  nav::NavMesh mesh;
  const Result<void> baked = mesh.bake(planeWithBlock());
  ASSERT_TRUE(baked) << baked.error();
  EXPECT_TRUE(mesh.valid());
  // An open square could be covered by a single convex polygon; one with a hole in the middle
  // cannot.
  EXPECT_GT(mesh.polygonCount(), 3);
}

// One mesh object goes through the three failures in turn. After the last it must report itself
// invalid and answer a query with nothing, even for a point that touches the wall with a radius of
// 100.
TEST(NavMesh, BakeFailuresAreReported) {
  nav::NavMesh mesh;
  EXPECT_EQ(mesh.bake({}).error(), "no geometry to bake");
  nav::NavGeometry broken;
  broken.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  broken.indices = {0, 1, 7};
  EXPECT_EQ(mesh.bake(broken).error(), "a triangle index is out of range");
  nav::NavGeometry wall;  // only vertical faces: nothing to stand on
  // The triangle lies in the plane z = 0, so its bounds have no depth. The error text is left open
  // here; FailedBakesAreNotKept checks it with a wall that does have some.
  wall.addMesh({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}, {0, 1, 2});
  EXPECT_FALSE(mesh.bake(wall));
  EXPECT_FALSE(mesh.valid());
  EXPECT_FALSE(mesh.nearestPoint({0, 0, 0}, 100.0f));
}

// Each query has its own search radius. The last one sits 3 off the plane's corner on every axis,
// which is inside a cube of 3.5, but its real distance is about 5.2, so it must find nothing.
TEST(NavMesh, NearestPointStaysOnTheWalkableArea) {
  nav::NavMesh mesh;
  ASSERT_TRUE(mesh.bake(planeWithBlock()));

  // Straight above open ground: drops onto the plane.
  auto p = mesh.nearestPoint({5, 10, 5}, 1000.0f);
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->x, 5.0f, 0.3f);
  EXPECT_NEAR(p->z, 5.0f, 0.3f);
  EXPECT_NEAR(p->y, 0.0f, 0.3f);

  // Beside the block, where the agent radius keeps the mesh away from the wall.
  p = mesh.nearestPoint({14.5f, 0, 20}, 10.0f);
  ASSERT_TRUE(p);
  // The query at x = 14.5 is already clear of the block's face at 15, yet the answer has to be
  // pulled back to 14.1 or less.
  EXPECT_LE(p->x, 15.0f - 0.9f);

  // Outside the mesh: found within a large radius, not within a small one.
  EXPECT_TRUE(mesh.nearestPoint({-5, 0, 20}, 10.0f));
  // The plane begins at x = 0, 5 units away, so a radius of 10 reaches it and 2 does not.
  EXPECT_FALSE(mesh.nearestPoint({-5, 0, 20}, 2.0f));
  EXPECT_FALSE(mesh.nearestPoint({500, 0, 500}, 100.0f));
  // The radius is a sphere, not a box: a corner of the search cube does not count.
  EXPECT_FALSE(mesh.nearestPoint({-3, 3, -3}, 3.5f));
}

TEST(NavMesh, PathGoesAroundTheObstacle) {
  nav::NavMesh mesh;
  ASSERT_TRUE(mesh.bake(planeWithBlock()));
  const glm::vec3 from(20, 0, 5);
  const glm::vec3 to(20, 0, 35);
  auto path = mesh.findPath(from, to);
  ASSERT_TRUE(path);
  // Start, end and at least one corner between them.
  ASSERT_GE(path->size(), 3u) << "a straight line would cross the block";
  EXPECT_NEAR(glm::length(path->front() - from), 0.0f, 0.5f);
  EXPECT_NEAR(glm::length(path->back() - to), 0.0f, 0.5f);
  float length = 0.0f;
  for (size_t i = 1; i < path->size(); ++i) {
    length += glm::length((*path)[i] - (*path)[i - 1]);
    // Sample each leg: none may pass through the block.
    for (float f = 0.0f; f <= 1.0f; f += 0.05f) {
      EXPECT_FALSE(insideBlock(glm::mix((*path)[i - 1], (*path)[i], f)));
    }
  }
  // The direct line is 30 long. Rounding the block's own corners takes about 32.4 (two legs of
  // 11.2 and one of 10), and the agent radius adds a little; 45 rules out a wandering route.
  EXPECT_GT(length, 30.0f);
  EXPECT_LT(length, 45.0f);
  EXPECT_FALSE(mesh.findPath({500, 0, 500}, to)) << "a start off the mesh has no path";
}

// What a mesh answers: nearest points over a grid across the plane and the block, and paths
// between points around it. Two meshes that answer alike here steer agents alike.
struct Answers {
  int polygons = 0;
  std::vector<std::optional<glm::vec3>> nearest;
  // A missing path is an answer too, so it is stored as an empty optional and must match like the
  // others.
  std::vector<std::optional<std::vector<glm::vec3>>> paths;
  // Compares the floats exactly: a reused or reloaded mesh has to give the very same points, not
  // close ones.
  bool operator==(const Answers&) const = default;
};

Answers answersOf(const nav::NavMesh& mesh) {
  Answers a;
  a.polygons = mesh.polygonCount();
  // The grid starts and ends 2 units outside the plane, so misses are recorded as well. At (-2, 1,
  // -2) the plane's corner is 3 away, beyond the radius of 1.5.
  for (float x = -2.0f; x <= 42.0f; x += 2.75f) {
    for (float z = -2.0f; z <= 42.0f; z += 2.75f) a.nearest.push_back(mesh.nearestPoint({x, 1.0f, z}, 1.5f));
  }
  const glm::vec3 ends[] = {{2, 0, 2}, {38, 0, 38}, {20, 0, 5}, {20, 0, 35}, {5, 0, 30}, {33, 0, 12}};
  for (const glm::vec3& from : ends) {
    // Runs over all 36 ordered pairs, so both directions of a route are compared, and so is a path
    // from a point to itself.
    for (const glm::vec3& to : ends) a.paths.push_back(mesh.findPath(from, to));
  }
  return a;
}

// Forgets the bakes kept in memory first, so that this one is not a reuse. Its own bake stays kept
// afterwards, and callers count on that. A bake directory would still be consulted, so the file
// tests switch it off before calling this.
Answers freshAnswers(const nav::NavGeometry& geometry, const nav::NavBakeSettings& settings = {}) {
  nav::NavMesh::forgetBakes();
  nav::NavMesh mesh;
  // A fatal ASSERT needs a function returning void, so this one can only be an EXPECT.
  EXPECT_TRUE(mesh.bake(geometry, settings));
  return answersOf(mesh);
}

TEST(NavMeshReuse, ASecondBakeOfTheSameInputReusesTheFirstAndAnswersAlike) {
  const Answers fresh = freshAnswers(planeWithBlock());
  ASSERT_GT(fresh.polygons, 3);
  // The counter is shared by all meshes of the process, so only its growth during the test means
  // anything.
  const uint64_t before = nav::NavMesh::reusedBakes();
  auto first = std::make_unique<nav::NavMesh>();
  ASSERT_TRUE(first->bake(planeWithBlock()));  // the one kept by freshAnswers
  nav::NavMesh second;
  ASSERT_TRUE(second.bake(planeWithBlock()));
  // Both bakes count, the first included, because freshAnswers had already left a matching one
  // behind.
  EXPECT_EQ(nav::NavMesh::reusedBakes(), before + 2);
  // Each mesh has a tile of its own: the first going away leaves the second whole.
  first.reset();
  EXPECT_TRUE(answersOf(second) == fresh);
  // A mesh baked again over a reused one, and a reused one baked over again, stay whole too.
  ASSERT_TRUE(second.bake(planeWithBlock()));
  EXPECT_TRUE(answersOf(second) == fresh);
}

// Every variant differs from the original in one respect. Each is baked while only the original is
// kept, and must neither raise the reuse counter nor answer differently from a bake made with
// nothing kept.
TEST(NavMeshReuse, ADifferentInputIsBakedAfresh) {
  const nav::NavGeometry original = planeWithBlock();
  struct Case {
    const char* what;
    nav::NavGeometry geometry;
    nav::NavBakeSettings settings;
  };
  std::vector<Case> cases;
  // Each case starts as a copy of the original with default settings, and its lambda then changes
  // one or the other. The order of the calls matters, since the end of the test picks cases by
  // index.
  auto add = [&](const char* what, auto change) {
    Case c{what, original, {}};
    change(c.geometry, c.settings);
    cases.push_back(std::move(c));
  };
  add("one corner of the block a hair higher", [](nav::NavGeometry& g, nav::NavBakeSettings&) {
    // Moves the height by a single float step, so a match within some tolerance would wrongly take
    // it for the original.
    g.vertices.back().y = std::nextafter(g.vertices.back().y, 10.0f);
  });
  add("the block moved along", [](nav::NavGeometry& g, nav::NavBakeSettings&) {
    for (size_t i = 4; i < g.vertices.size(); ++i) g.vertices[i].x += 8.0f;  // the first four are the ground
  });
  add("one more triangle", [](nav::NavGeometry& g, nav::NavBakeSettings&) { g.addGround(40, 0, 44, 4); });
  add("the same vertices wound another way", [](nav::NavGeometry& g, nav::NavBakeSettings&) {
    // Swaps two corners of the ground's second triangle. The vertices and the number of indices
    // stay the same, so only a look at the indices themselves can tell the inputs apart.
    std::swap(g.indices[4], g.indices[5]);
  });
  // From here on the geometry is untouched and only a setting differs.
  add("a wider agent", [](nav::NavGeometry&, nav::NavBakeSettings& s) { s.agentRadius = 2.0f; });
  add("a finer cell", [](nav::NavGeometry&, nav::NavBakeSettings& s) { s.cellSize = 0.3f; });
  add("a lower climb", [](nav::NavGeometry&, nav::NavBakeSettings& s) { s.agentMaxClimb = 0.2f; });

  const Answers originalAnswers = freshAnswers(original);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Answers expected = freshAnswers(c.geometry, c.settings);
    nav::NavMesh::forgetBakes();  // only the original is kept when the variant comes
    nav::NavMesh mesh;
    ASSERT_TRUE(mesh.bake(original));  // kept; the variant below must not be taken for it
    const uint64_t before = nav::NavMesh::reusedBakes();
    ASSERT_TRUE(mesh.bake(c.geometry, c.settings));
    // The smallest changes may bake to the same answers, so the counter is what would expose a
    // wrong reuse there.
    EXPECT_EQ(nav::NavMesh::reusedBakes(), before);
    EXPECT_TRUE(answersOf(mesh) == expected);
  }
  // The table is no use unless the variants bake to something else.
  EXPECT_FALSE(freshAnswers(cases[1].geometry) == originalAnswers) << "moving the block changes the mesh";
  // Index 4 is the wider agent and index 1 above is the moved block; a case inserted before them
  // shifts both.
  EXPECT_FALSE(freshAnswers(original, cases[4].settings) == originalAnswers) << "a wider agent changes the mesh";
}

TEST(NavMeshReuse, FailedBakesAreNotKept) {
  nav::NavMesh::forgetBakes();
  nav::NavGeometry wall;  // a diagonal wall: it has an extent on the ground, but nothing to stand on
  wall.addMesh({{0, 0, 0}, {10, 0, 10}, {10, 5, 10}}, {0, 1, 2});
  nav::NavMesh mesh;
  const Result<void> first = mesh.bake(wall);
  EXPECT_FALSE(first);
  EXPECT_EQ(first.error(), "nothing walkable in the geometry");
  const uint64_t before = nav::NavMesh::reusedBakes();
  // The same input fails again with the same text. Had the failure been kept, the counter would
  // have moved.
  const Result<void> again = mesh.bake(wall);
  EXPECT_FALSE(again);
  EXPECT_EQ(again.error(), first.error());
  EXPECT_EQ(nav::NavMesh::reusedBakes(), before);
  EXPECT_FALSE(mesh.valid());
}

// Bakes kept in files: a fixture with a directory of its own, handed back empty at the end.
class NavMeshFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep runs that go on at the same time out of each other's
    // files.
    directory_ = std::filesystem::temp_directory_path() /
                 ("navbakes-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier process with the same id may have left. The directory is not created
    // again here; a bake does that when it writes.
    std::filesystem::remove_all(directory_);
    nav::NavMesh::setBakeDirectory(directory_);
  }
  void TearDown() override {
    // The bake directory is a setting of the whole process and outlives the fixture. It is reset
    // before the files go, so that later tests neither read nor write there.
    nav::NavMesh::setBakeDirectory({});
    nav::NavMesh::forgetBakes();
    std::filesystem::remove_all(directory_);
  }
  // Bakes as a new process would: nothing kept in memory.
  Answers bakeAnew(const nav::NavGeometry& geometry) {
    // Only the memory is cleared. The files stay, so the next bake has to read one or compute
    // afresh.
    nav::NavMesh::forgetBakes();
    nav::NavMesh mesh;
    EXPECT_TRUE(mesh.bake(geometry));
    return answersOf(mesh);
  }
  std::vector<std::filesystem::path> files() const {
    std::vector<std::filesystem::path> out;
    // Throws if the directory does not exist, so call this only after a bake has written. The
    // order of the entries is unspecified.
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) out.push_back(entry.path());
    return out;
  }
  std::filesystem::path directory_;
};

TEST_F(NavMeshFiles, ALaterProcessReadsTheBakeAndAnswersAlike) {
  // The reference answers are made with files switched off; otherwise they would leave a file
  // behind and the first bake below would read it.
  nav::NavMesh::setBakeDirectory({});
  const Answers fresh = freshAnswers(planeWithBlock());
  nav::NavMesh::setBakeDirectory(directory_);
  const uint64_t before = nav::NavMesh::bakesReadFromFiles();
  EXPECT_TRUE(bakeAnew(planeWithBlock()) == fresh);
  EXPECT_EQ(nav::NavMesh::bakesReadFromFiles(), before) << "the first bake has no file to read";
  ASSERT_EQ(files().size(), 1u) << "one file, nothing left under a temporary name";
  EXPECT_TRUE(bakeAnew(planeWithBlock()) == fresh);
  // The second bake finds nothing in memory but one matching file, so the counter grows by exactly
  // one.
  EXPECT_EQ(nav::NavMesh::bakesReadFromFiles(), before + 1);

  nav::NavGeometry moved = planeWithBlock();
  // Shifts the block from x 15–25 to 23–33; the first four vertices are the ground and stay.
  for (size_t i = 4; i < moved.vertices.size(); ++i) moved.vertices[i].x += 8.0f;
  const Answers movedAnswers = bakeAnew(moved);
  EXPECT_FALSE(movedAnswers == fresh);
  EXPECT_EQ(nav::NavMesh::bakesReadFromFiles(), before + 1) << "another layout is baked, not read";
  EXPECT_EQ(files().size(), 2u);
}

TEST_F(NavMeshFiles, ADamagedOrForeignFileIsBakedOverAndMended) {
  nav::NavGeometry other = planeWithBlock();
  other.addGround(40, 0, 44, 4);
  nav::NavMesh::setBakeDirectory({});
  const Answers fresh = freshAnswers(planeWithBlock());
  const Answers otherFresh = freshAnswers(other);
  nav::NavMesh::setBakeDirectory(directory_);
  bakeAnew(other);
  // At this point the directory holds the other layout's file alone, so the first entry must be
  // it. The file for the plain layout is then found as the one that is not this.
  const std::filesystem::path otherFile = files().at(0);
  bakeAnew(planeWithBlock());
  std::filesystem::path file;
  for (const auto& f : files()) {
    if (f != otherFile) file = f;
  }
  ASSERT_FALSE(file.empty());
  const auto readAll = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string good = readAll(file);

  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string flipped = good;
  // Flips a single bit and keeps the length, so a check of the size alone would miss it.
  flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x10);
  // The last case is a whole and undamaged file, so it can be turned down only by comparing it
  // with the input that was asked for.
  const std::vector<Case> cases = {
      {"cut short", good.substr(0, good.size() - 100)},
      {"one byte changed in the middle", flipped},
      {"empty", ""},
      {"another layout's file under this one's name", readAll(otherFile)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the bake looks at it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    const uint64_t before = nav::NavMesh::bakesReadFromFiles();
    EXPECT_TRUE(bakeAnew(planeWithBlock()) == fresh);
    EXPECT_EQ(nav::NavMesh::bakesReadFromFiles(), before) << "not read";
    // Byte for byte the same as before, which also requires that baking one input twice writes
    // identical files.
    EXPECT_EQ(readAll(file), good) << "written anew";
    EXPECT_TRUE(bakeAnew(planeWithBlock()) == fresh);
    EXPECT_EQ(nav::NavMesh::bakesReadFromFiles(), before + 1) << "and read next time";
  }
  EXPECT_TRUE(bakeAnew(other) == otherFresh);
}

TEST_F(NavMeshFiles, ADirectoryThatCannotBeWrittenLeavesTheBakeWhole) {
  std::filesystem::create_directories(directory_);
  const std::filesystem::path blocked = directory_ / "a-file";
  std::ofstream(blocked) << "not a directory";
  // A directory cannot be created beneath a regular file, whatever rights the user has, so writing
  // fails without any change of permissions.
  nav::NavMesh::setBakeDirectory(blocked / "bakes");
  nav::NavMesh::forgetBakes();
  nav::NavMesh mesh;
  const Result<void> baked = mesh.bake(planeWithBlock());
  // Keeping the bake in a file is a bonus: failing to write it must not turn a good bake into an
  // error.
  EXPECT_TRUE(baked) << baked.error();
  EXPECT_GT(mesh.polygonCount(), 3);
}

class NavScene : public ::testing::Test {
 protected:
  // The world owns the system; the fixture only keeps a pointer to it, valid as long as the world
  // lives.
  NavScene() { navigation = &world.ensureSystem<NavigationSystem>(); }

  World world;
  NavigationSystem* navigation = nullptr;
};

TEST_F(NavScene, BakesTheStaticCollidersOfTheScene) {
  Entity& ground = world.createEntity("ground");
  // Wound so that both triangles face up (+y).
  ground.add<MeshCollider>().setMesh({{0, 0, 0}, {40, 0, 0}, {40, 0, 40}, {0, 0, 40}}, {0, 2, 1, 0, 3, 2});
  Entity& block = world.createEntity("block");
  block.transform().setPosition({20, 2, 20});
  // Takes the full size, unlike addBox with its half extents, so this is the same block as in
  // planeWithBlock.
  block.add<BoxCollider>().setSize({10, 4, 10});
  Entity& crate = world.createEntity("crate");  // has a body: not part of the static scene
  crate.transform().setPosition({5, 0.5f, 5});
  crate.add<RigidBody>().setKinematic(true);
  crate.add<BoxCollider>().setSize({6, 1, 6});

  const nav::NavGeometry geometry = navigation->staticSceneGeometry();
  // Two triangles for the ground and two for each of the block's six faces.
  EXPECT_EQ(geometry.triangleCount(), 2u + 12u);
  ASSERT_TRUE(navigation->bakeStaticScene());
  auto p = navigation->nearestPoint({20, 10, 20}, 20.0f);
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->y, 4.0f, 0.3f) << "the block's top is walkable and nearest from above";
  // The crate covers x and z from 2 to 8. Had it been baked in, no ground would be left within 1
  // of its middle.
  p = navigation->nearestPoint({5, 0, 5}, 1.0f);
  ASSERT_TRUE(p) << "the crate does not carve the mesh";
}

TEST_F(NavScene, AgentWalksAroundTheObstacleToItsDestination) {
  ASSERT_TRUE(navigation->bake(planeWithBlock()));
  Entity& walker = world.createEntity("walker");
  auto& agent = walker.add<NavAgent>();
  agent.speed = 6.0f;
  agent.acceleration = 20.0f;
  agent.angularSpeed = 360.0f;
  EXPECT_TRUE(agent.warp({20, 0, 5}));
  EXPECT_TRUE(agent.isOnNavMesh());
  EXPECT_FALSE(agent.hasPath());

  EXPECT_TRUE(agent.setDestination({20, 0, 35}));
  // The path may be found at once or during the next step, so either state is fine here; after one
  // step it must be there.
  EXPECT_TRUE(agent.pathPending() || agent.hasPath());
  world.step(kFrame);
  EXPECT_TRUE(agent.hasPath());
  EXPECT_FALSE(agent.pathPending());
  // Measured along the path, so it exceeds the 30 units of the direct line.
  EXPECT_GT(agent.remainingDistance(), 30.0f);
  // The first corner lies beside the block, not on the straight line to the destination.
  EXPECT_GT(std::abs(agent.steeringTarget().x - 20.0f), 5.0f);
  const float remainingAtStart = agent.remainingDistance();
  world.steps(50, kFrame);
  // At 20 units per second squared the agent is at full speed after 0.3 seconds, which makes about
  // 5 units in this second. Asking for 3 leaves room for turning.
  EXPECT_LT(agent.remainingDistance(), remainingAtStart - 3.0f);

  bool turnedTowardTravel = false;
  int frames = 0;
  // Stops on arrival within 0.3, or after 1000 frames (20 seconds), several times what the route
  // takes at speed 6.
  for (; frames < 1000 && glm::length(walker.transform().position() - glm::vec3(20, 0, 35)) > 0.3f; ++frames) {
    world.step(kFrame);
    const glm::vec3 p = walker.transform().position();
    ASSERT_FALSE(insideBlock(p, 0.5f)) << "frame " << frames << " at " << p.x << ", " << p.z;
    const glm::vec3 v = agent.velocity();
    // The direction of a slow velocity says little, so speed limit and facing are judged only
    // above 3 units per second.
    if (glm::length(v) > 3.0f) {
      EXPECT_LE(glm::length(agent.velocity()), agent.speed + 1e-3f);
      // A dot product of 0.95 is about 18 degrees. Being aligned once is enough, since the agent
      // may still be turning at a corner.
      turnedTowardTravel = turnedTowardTravel || glm::dot(walker.transform().forward(), glm::normalize(v)) > 0.95f;
    }
  }
  EXPECT_LT(frames, 1000) << "never arrived";
  EXPECT_TRUE(turnedTowardTravel);
  EXPECT_LT(agent.remainingDistance(), 0.5f);
  world.steps(50, kFrame);
  EXPECT_LT(glm::length(agent.velocity()), 0.1f) << "comes to rest at the destination";
}

TEST_F(NavScene, StoppingDistanceAndStopHoldTheAgentBack) {
  ASSERT_TRUE(navigation->bake(planeWithBlock()));
  Entity& walker = world.createEntity("walker");
  // Placed before the agent is added, so that the agent finds the mesh under its feet.
  walker.transform().setPosition({5, 0, 5});
  auto& agent = walker.add<NavAgent>();
  agent.speed = 8.0f;
  agent.acceleration = 40.0f;
  agent.stoppingDistance = 5.0f;
  ASSERT_TRUE(agent.isOnNavMesh()) << "joins where its entity stands";
  agent.setDestination({5, 0, 35});
  // Six seconds, while the 25 units to the stopping point take a little over three at speed 8.
  world.steps(300, kFrame);
  const float z = walker.transform().position().z;
  EXPECT_GT(z, 28.0f);
  EXPECT_LT(z, 31.5f) << "stops about 5 short";

  agent.setDestination({35, 0, 35});
  agent.setStopped(true);
  // Gives the agent two seconds to settle; only the drift over the 20 frames after that is
  // measured.
  world.steps(100, kFrame);
  const glm::vec3 held = walker.transform().position();
  world.steps(20, kFrame);
  EXPECT_LT(glm::length(walker.transform().position() - held), 0.05f) << "a stopped agent stays";
  agent.setStopped(false);
  // The destination set before the stop is still in force, so no new one is given. Stopping 5
  // short of it puts the agent at about x = 30.
  world.steps(200, kFrame);
  EXPECT_GT(walker.transform().position().x, 28.0f) << "walks on once released";
}

TEST_F(NavScene, AgentOffTheMeshIsNotOnItUntilItJoins) {
  Entity& walker = world.createEntity("walker");
  walker.transform().setPosition({5, 7, 5});  // dropped in from above, no mesh yet
  auto& agent = walker.add<NavAgent>();
  world.step(kFrame);
  EXPECT_FALSE(agent.isOnNavMesh());
  // Without a mesh there is nothing to plan on, so the destination is refused.
  EXPECT_FALSE(agent.setDestination({30, 0, 30}));
  // Baked after the agent was added, so the agent gets its chance to join in the next step.
  ASSERT_TRUE(navigation->bake(planeWithBlock()));
  world.step(kFrame);
  EXPECT_FALSE(agent.isOnNavMesh()) << "7 units above the mesh is too far to stand on it";
  EXPECT_FALSE(agent.warp({500, 0, 500}));
  EXPECT_TRUE(agent.warp({5, 7, 5})) << "a warp snaps from up to ten units away";
  EXPECT_TRUE(agent.isOnNavMesh());
  // The warp moves the entity itself, from a height of 7 down to the mesh.
  EXPECT_NEAR(walker.transform().position().y, 0.0f, 0.3f);
}

}  // namespace
}  // namespace engine
