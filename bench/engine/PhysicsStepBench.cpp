// One physics step of a battle-sized scene: 30 robots (capsule or box bodies, each with a
// radius-30 turret trigger), 40 item triggers, 20 bullets moved every step, 100 props and the
// ground. Measured against plain Bullet worlds holding the same bodies, built in the same run and
// stepped in turn, so the machine's noise hits all of them alike; the counters report per-step
// times in microseconds and the ratios.
#include <chrono>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/physics/BareBulletWorld.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

namespace {

using namespace engine;
using namespace engine::physics;

// Turns one repeatable scene description into four separate simulations and times a step of each
// side by side. makeScene returns plain data; the bare scene (built twice, without and with
// trigger volumes), the PhysicsWorld scene and the entity scene each build their own world from it
// and afterwards only read it. Each step sets robot velocities and bullet positions from the
// shared step number n, so n may advance only after the four have stepped, or they would no longer
// simulate the same moment. The summed times become per-step averages and ratios at the end.
constexpr float kStep = 0.02f;  // seconds
constexpr int kRobots = 30;
constexpr int kItems = 40;
constexpr int kBullets = 20;
constexpr int kProps = 100;
// Layer numbers matter only to the two scenes that install battleLayers(); the bare scenes put
// their shapes on layer 0.
constexpr int kRobotLayer = 8;
constexpr int kTurretLayer = 9;
constexpr int kItemLayer = 12;
constexpr int kBulletLayer = 14;

// A small fixed generator: the scene is the same in every run.
struct Lcg {
  uint64_t state = 12345;
  float next(float lo, float hi) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // Takes 24 bits of the state, which a float holds exactly, and scales them to 0..1 with both
    // ends possible: for next(2, 6), 0 gives 2 and 0xffffff gives 6.
    return lo + (hi - lo) * float((state >> 33) & 0xffffff) / float(0xffffff);
  }
};

struct Placement {
  glm::vec3 position;
  glm::vec3 size;  // props: full box size
};

// robots and wander are parallel: entry i of each belongs to robot i, so they must be filled
// together.
struct Scene {
  ShapeDesc ground;
  std::vector<Placement> props, robots, items, bullets;
  std::vector<glm::vec3> wander;  // robots' walking velocity, world units per second
};

// One generator feeds the props, robots, items and bullets in that order, so an extra draw
// anywhere shifts what comes after it and makes results incomparable with earlier runs.
Scene makeScene() {
  Scene s;
  s.ground.type = ShapeType::mesh;
  // Gives 21 x 21 = 441 vertices, 10 units apart over 0..200, and 800 triangles.
  constexpr int kCells = 20;  // ground quads per side
  for (int z = 0; z <= kCells; ++z) {
    for (int x = 0; x <= kCells; ++x) s.ground.vertices.push_back({x * 10.0f, 0.0f, z * 10.0f});
  }
  for (int z = 0; z < kCells; ++z) {
    for (int x = 0; x < kCells; ++x) {
      // A row holds kCells + 1 vertices, so the quad at x = 0, z = 1 has corners a = 21, b = 22, c
      // = 42, d = 43.
      const uint32_t a = z * (kCells + 1) + x;
      const uint32_t b = a + 1;
      const uint32_t c = a + kCells + 1;
      const uint32_t d = c + 1;
      // Both triangles share the edge b-c and are wound so that their normals point up (+y).
      s.ground.indices.insert(s.ground.indices.end(), {a, c, b, b, c, d});
    }
  }
  Lcg random;
  for (int i = 0; i < kProps; ++i) {
    const glm::vec3 size(random.next(2, 6), random.next(2, 5), random.next(2, 6));
    // The centre sits at half the height, so the box stands on the ground at y = 0.
    s.props.push_back({{random.next(5, 195), size.y * 0.5f, random.next(5, 195)}, size});
  }
  for (int i = 0; i < kRobots; ++i) {
    // A box robot is 1.5 high from its centre, so it starts 0.1 above the ground. The margin of 10
    // covers a walk of 100 steps: at most 4 x 2 s = 8 units along an axis.
    s.robots.push_back({{random.next(10, 190), 1.6f, random.next(10, 190)}, {}});
    s.wander.push_back({random.next(-4, 4), 0, random.next(-4, 4)});
  }
  for (int i = 0; i < kItems; ++i) s.items.push_back({{random.next(5, 195), 1.0f, random.next(5, 195)}, {}});
  for (int i = 0; i < kBullets; ++i) s.bullets.push_back({{random.next(5, 195), 1.0f, random.next(5, 195)}, {}});
  return s;
}

// Even robots are capsules, odd ones boxes. EntityScene repeats this choice and these sizes by
// hand, so change both together.
ShapeDesc robotShape(int i, int layer = 0) {
  ShapeDesc d;
  if (i % 2 == 0) {
    d.type = ShapeType::capsule;
    d.radius = 1.0f;
    d.height = 3.0f;
  } else {
    d.type = ShapeType::box;
    d.halfExtents = {1.0f, 1.5f, 1.0f};
  }
  d.layer = layer;
  return d;
}

ShapeDesc sphereShape(float radius, int layer, bool trigger) {
  ShapeDesc d;
  d.type = ShapeType::sphere;
  d.radius = radius;
  d.layer = layer;
  d.isTrigger = trigger;
  return d;
}

// Takes half extents, while Placement::size is the full size; callers halve it first.
ShapeDesc boxShape(glm::vec3 half, int layer) {
  ShapeDesc d;
  d.type = ShapeType::box;
  d.halfExtents = half;
  d.layer = layer;
  return d;
}

const glm::vec3 kBulletHalf(0.1f, 0.1f, 0.3f);

// Rotation is frozen on all three axes, so contacts cannot tip a robot over. The mass is repeated
// in EntityScene.
BodyDesc robotBody(const Placement& p) {
  BodyDesc b;
  b.pose.position = p.position;
  b.mass = 50.0f;
  b.freezeRotation = glm::bvec3(true);
  return b;
}

BodyDesc bulletBody(const Placement& p) {
  BodyDesc b;
  b.pose.position = p.position;
  b.mass = 0.1f;
  b.useGravity = false;
  return b;
}

// Where bullet i is at step n: it flies along x and wraps around the arena.
glm::vec3 bulletAt(const Scene& s, int i, int64_t n) {
  glm::vec3 p = s.bullets[size_t(i)].position;
  // Computed from n rather than added up, so the scenes cannot drift apart. x stays in 5..195: a
  // start of 190 at n = 10 gives 185 + 6 = 191, which wraps to 1, so x = 6.
  p.x = 5.0f + std::fmod(p.x - 5.0f + 0.6f * float(n), 190.0f);
  return p;
}

// Robots turn around every 100 steps, so they walk to and fro.
glm::vec3 wanderAt(const Scene& s, int i, int64_t n) { return (n / 100) % 2 ? -s.wander[size_t(i)] : s.wander[size_t(i)]; }

struct BareScene {
  BareBulletWorld world;
  std::vector<int> robots, bullets;
  BareScene(const Scene& s, bool withVolumes) {
    world.addStatic(s.ground, Pose{});
    for (const Placement& p : s.props) world.addStatic(boxShape(p.size * 0.5f, 0), {p.position, glm::quat(1, 0, 0, 0)});
    for (int i = 0; i < kRobots; ++i) {
      robots.push_back(world.addBody(robotBody(s.robots[size_t(i)]), robotShape(i)));
      // Attached to the body just added, so this must follow the push_back above.
      if (withVolumes) world.addTrigger(sphereShape(30.0f, 0, true), robots.back(), Pose{});
    }
    if (withVolumes) {
      // Items belong to no body, hence -1 where the turret volumes pass a body index.
      for (const Placement& p : s.items) world.addTrigger(sphereShape(1.5f, 0, true), -1, {p.position, glm::quat(1, 0, 0, 0)});
    }
    for (const Placement& p : s.bullets) bullets.push_back(world.addBody(bulletBody(p), boxShape(kBulletHalf, 0)));
  }
  void step(const Scene& s, int64_t n) {
    for (int i = 0; i < kRobots; ++i) world.setVelocity(robots[size_t(i)], wanderAt(s, i, n));
    for (int i = 0; i < kBullets; ++i) {
      world.movePosition(bullets[size_t(i)], bulletAt(s, i, n));
      // The bullet's path comes from bulletAt alone; zeroing the velocity drops whatever a contact
      // gave it in the previous step.
      world.setVelocity(bullets[size_t(i)], {0, 0, 0});
    }
    world.step(kStep);
  }
};

// The loop rewrites the turret and item rows completely: layer 8 is on, the rest off, so turret
// against item or bullet is off too. Bullets additionally ignore each other; other pairs keep the
// matrix's defaults.
LayerMatrix battleLayers() {
  LayerMatrix m;
  for (int layer = 0; layer < LayerMatrix::kLayerCount; ++layer) {
    // Turret ranges and items report robots only.
    m.setCollides(kTurretLayer, layer, layer == kRobotLayer);
    m.setCollides(kItemLayer, layer, layer == kRobotLayer);
  }
  m.setCollides(kBulletLayer, kBulletLayer, false);
  return m;
}

struct OurScene {
  PhysicsWorld world;
  std::vector<BodyId> robots, bullets;
  explicit OurScene(const Scene& s) {
    // Set before the first shape is created, so no shape is ever added under other rules.
    world.setLayers(battleLayers());
    world.createShape(s.ground, 0, Pose{});
    for (const Placement& p : s.props) world.createShape(boxShape(p.size * 0.5f, 0), 0, {p.position, glm::quat(1, 0, 0, 0)});
    for (int i = 0; i < kRobots; ++i) {
      robots.push_back(world.createBody(robotBody(s.robots[size_t(i)])));
      world.createShape(robotShape(i, kRobotLayer), robots.back(), Pose{});
      // The same body carries a solid shape and a trigger on different layers, so the matrix can
      // filter the turret range without affecting the robot's own contacts.
      world.createShape(sphereShape(30.0f, kTurretLayer, true), robots.back(), Pose{});
    }
    for (const Placement& p : s.items) {
      world.createShape(sphereShape(1.5f, kItemLayer, true), 0, {p.position, glm::quat(1, 0, 0, 0)});
    }
    for (const Placement& p : s.bullets) {
      bullets.push_back(world.createBody(bulletBody(p)));
      world.createShape(boxShape(kBulletHalf, kBulletLayer), bullets.back(), Pose{});
    }
  }
  void step(const Scene& s, int64_t n) {
    for (int i = 0; i < kRobots; ++i) world.setVelocity(robots[size_t(i)], wanderAt(s, i, n));
    for (int i = 0; i < kBullets; ++i) {
      world.movePosition(bullets[size_t(i)], bulletAt(s, i, n));
      world.setVelocity(bullets[size_t(i)], {0, 0, 0});
    }
    world.step(kStep);
  }
};

// The same scene as entities and components in a headless World (one frame = one step).
struct EntityScene {
  World world;
  // Borrowed pointers to components of entities in world; they hold because this scene destroys no
  // entity after building.
  std::vector<RigidBody*> robots, bullets;
  size_t events = 0;
  explicit EntityScene(const Scene& s) {
    PhysicsSystem& physics = world.ensureSystem<PhysicsSystem>();
    physics.setLayers(battleLayers());
    Entity& ground = world.createEntity("ground");
    ground.add<MeshCollider>().setMesh(s.ground.vertices, s.ground.indices);
    for (const Placement& p : s.props) {
      Entity& prop = world.createEntity("prop");
      prop.transform().setPosition(p.position);
      prop.add<BoxCollider>().setSize(p.size);
    }
    for (int i = 0; i < kRobots; ++i) {
      Entity& robot = world.createEntity("robot");
      robot.setLayer(kRobotLayer);
      // Placed before its components are added, so the body and colliders begin at the final
      // position.
      robot.transform().setPosition(s.robots[size_t(i)].position);
      auto& body = robot.add<RigidBody>();
      body.setMass(50.0f);
      body.setFreezeRotation(glm::bvec3(true));
      if (i % 2 == 0) {
        auto& capsule = robot.add<CapsuleCollider>();
        capsule.setRadius(1.0f);
        capsule.setHeight(3.0f);
      } else {
        // Full size here: twice the half extents {1, 1.5, 1} that robotShape gives odd robots.
        robot.add<BoxCollider>().setSize({2, 3, 2});
      }
      // The range needs its own entity because the layer is set per entity; the RigidBody stays on
      // the parent robot.
      Entity& turret = robot.createChild("turret");
      turret.setLayer(kTurretLayer);
      auto& range = turret.add<SphereCollider>();
      range.setRadius(30.0f);
      range.setTrigger(true);
      robots.push_back(&body);
    }
    for (const Placement& p : s.items) {
      Entity& item = world.createEntity("item");
      item.setLayer(kItemLayer);
      item.transform().setPosition(p.position);
      auto& volume = item.add<SphereCollider>();
      volume.setRadius(1.5f);
      volume.setTrigger(true);
    }
    for (const Placement& p : s.bullets) {
      Entity& bullet = world.createEntity("bullet");
      bullet.setLayer(kBulletLayer);
      bullet.transform().setPosition(p.position);
      auto& body = bullet.add<RigidBody>();
      body.setMass(0.1f);
      body.setUseGravity(false);
      // kBulletHalf holds half extents and setSize takes the full size, hence the doubling to 0.2
      // x 0.2 x 0.6.
      bullet.add<BoxCollider>().setSize(kBulletHalf * 2.0f);
      bullets.push_back(&body);
    }
  }
  void step(const Scene& s, int64_t n) {
    for (int i = 0; i < kRobots; ++i) robots[size_t(i)]->setVelocity(wanderAt(s, i, n));
    for (int i = 0; i < kBullets; ++i) {
      bullets[size_t(i)]->movePosition(bulletAt(s, i, n));
      bullets[size_t(i)]->setVelocity({0, 0, 0});
    }
    world.step(kStep);
  }
};

// Returns fractional microseconds of wall time, from a clock that never runs backwards.
template <class F>
double timed(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// The time the framework itself reports covers the four steps together; the separate costs are in
// the counters.
void BM_PhysicsStepAgainstBareBullet(benchmark::State& state) {
  const Scene scene = makeScene();
  BareScene bodiesOnly(scene, false);
  BareScene naive(scene, true);
  OurScene ours(scene);
  EntityScene entities(scene);
  // Runs on from the warm-up into the timed loop, so bullets do not jump back: timing starts at n
  // = 50 and the robots first turn at n = 100.
  int64_t n = 0;
  for (; n < 50; ++n) {  // let everything land first
    bodiesOnly.step(scene, n);
    naive.step(scene, n);
    ours.step(scene, n);
    entities.step(scene, n);
  }
  double tBodies = 0, tNaive = 0, tOurs = 0, tEntities = 0;
  for (auto _ : state) {
    tBodies += timed([&] { bodiesOnly.step(scene, n); });
    tNaive += timed([&] { naive.step(scene, n); });
    tOurs += timed([&] { ours.step(scene, n); });
    tEntities += timed([&] { entities.step(scene, n); });
    ++n;
  }
  const double steps = double(state.iterations());
  state.counters["bare_bodies_us"] = tBodies / steps;
  state.counters["bare_naive_us"] = tNaive / steps;
  state.counters["ours_us"] = tOurs / steps;
  state.counters["ours_entities_us"] = tEntities / steps;
  // The ratios divide sums over the same steps, so the step count cancels out.
  state.counters["naive_per_bodies"] = tNaive / tBodies;
  state.counters["ours_per_bodies"] = tOurs / tBodies;
  state.counters["ours_per_naive"] = tOurs / tNaive;
  state.counters["entities_per_naive"] = tEntities / tNaive;
  // A snapshot after the last step, not an average like the times.
  state.counters["naive_pairs"] = naive.world.overlappingPairCount();
  state.counters["ours_pairs"] = ours.world.overlappingPairCount();
}
// The framework may call the function several times to reach two seconds; each call builds new
// scenes and repeats the warm-up.
BENCHMARK(BM_PhysicsStepAgainstBareBullet)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
