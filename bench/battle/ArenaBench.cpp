// The battle's own figures: the full navigation bake of each map layout, one physics step of the full
// battle scene against a plain Bullet world holding the same bodies (built in the same run and
// stepped in turn, so the machine's noise hits both alike), and frames per wall second of the
// headless battle.
#include <time.h>

#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/common/CountingAllocator.h"

#include "battle/jumpingScript.h"
#include "battle/maploader.h"
#include "content/ArenaContent.h"
#include "content/BattleRun.h"
#include "content/BattleScene.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/BareBulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"

namespace {

using namespace kestrune;
// CPU time of this thread: the three worlds below are stepped in turn, and on a shared machine
// wall time would charge each of them with whatever else ran meanwhile.
struct Clock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<Clock>;
  static time_point now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return time_point(duration(int64_t(t.tv_sec) * 1000000000 + t.tv_nsec));
  }
};

constexpr float kStep = 0.02f;  // seconds

void BM_NavBakeLayout(benchmark::State& state) {
  const auto& layouts = content::arenaTemplates().layouts;
  const size_t index = size_t(state.range(0));
  if (index >= layouts.size()) {
    state.SkipWithError("no such layout");
    return;
  }
  engine::World world;
  content::buildArenaRoot(world, content::arenaData());
  world.spawn(*layouts[index], glm::vec3(0, 0, maploader::kLayoutZ));
  engine::NavigationSystem& nav = world.ensureSystem<engine::NavigationSystem>();
  const engine::nav::NavGeometry geometry = nav.staticSceneGeometry();
  engine::nav::NavMesh mesh;
  for (auto _ : state) {
    engine::nav::NavMesh::forgetBakes();  // the full bake, as the first match of a run has it
    if (!mesh.bake(geometry)) state.SkipWithError("bake failed");
    benchmark::DoNotOptimize(mesh.polygonCount());
  }
  state.SetLabel(layouts[index]->name());
  state.counters["polygons"] = mesh.polygonCount();
}
BENCHMARK(BM_NavBakeLayout)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A battle scene a few seconds into the match: robots dropped, props at rest, zone shrinking.
struct RunningBattle {
  engine::World world{{.seed = 5}};
  RunningBattle() {
    content::registerBattleScene(world);
    world.loadSceneNow(content::kBattleSceneIndex);
    world.step(kStep);
    if (jumpingScript* drop = world.findObjectOfType<jumpingScript>()) drop->setGameStarted(true);
    world.steps(400, kStep);  // past the countdown and the props' settling
  }
};

// The same bodies, volumes and static shapes in a plain Bullet world: each body's solid shape,
// the triggers on bodies following them, static shapes and volumes where they stand. Without
// triggers it is the floor any step built on the library has to pay for these solid bodies.
struct BareCopy {
  engine::physics::BareBulletWorld bare;
  int bodies = 0, triggers = 0, statics = 0;
  explicit BareCopy(engine::World& world, bool withTriggers = true) {
    std::vector<std::pair<const engine::RigidBody*, int>> made;
    auto bodyIndex = [&](engine::RigidBody& body, const engine::physics::ShapeDesc& solid) {
      for (const auto& [b, i] : made) {
        if (b == &body) return i;
      }
      engine::physics::BodyDesc desc;
      desc.pose = {body.position(), body.rotation()};
      desc.mass = body.mass();
      desc.isKinematic = body.isKinematic();
      desc.useGravity = body.useGravity();
      desc.freezePosition = body.freezePosition();
      desc.freezeRotation = body.freezeRotation();
      const int index = bare.addBody(desc, solid);
      made.emplace_back(&body, index);
      ++bodies;
      return index;
    };
    std::vector<engine::Collider*> colliders = world.findObjectsOfType<engine::Collider>();
    // Solid shapes of bodies first, so that each body is made with its own shape.
    for (engine::Collider* c : colliders) {
      engine::RigidBody* body = c->attachedBody();
      if (!body || c->isTrigger()) continue;
      bodyIndex(*body, c->shapeDesc(c->entity().transform().lossyScale()));
    }
    for (engine::Collider* c : colliders) {
      const engine::Transform& t = c->entity().transform();
      const engine::physics::ShapeDesc shape = c->shapeDesc(t.lossyScale());
      engine::RigidBody* body = c->attachedBody();
      const engine::physics::Pose pose{t.transformPoint(c->center()), t.rotation()};
      if (c->isTrigger() && !withTriggers) continue;
      if (body && c->isTrigger()) {
        engine::physics::ShapeDesc placeholder;
        placeholder.type = engine::physics::ShapeType::sphere;
        placeholder.radius = 0.5f;
        const engine::Transform& bt = body->entity().transform();
        bare.addTrigger(shape, bodyIndex(*body, placeholder), {bt.inverseTransformPoint(pose.position), glm::quat(1, 0, 0, 0)});
        ++triggers;
      } else if (!body && c->isTrigger()) {
        bare.addTrigger(shape, -1, pose);
        ++triggers;
      } else if (!body) {
        bare.addStatic(shape, pose);
        ++statics;
      }
    }
  }
};

void BM_BattlePhysicsStepVsBareBullet(benchmark::State& state) {
  RunningBattle battle;
  engine::PhysicsSystem& physics = *battle.world.system<engine::PhysicsSystem>();
  BareCopy copy(battle.world);
  BareCopy solids(battle.world, false);
  solids.bare.setSolverIterations(5);  // as many passes as our step makes
  double ours = 0, bare = 0, solidsOnly = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    const auto a = Clock::now();
    physics.fixedStep(kStep);
    const auto b = Clock::now();
    copy.bare.step(kStep);
    const auto c = Clock::now();
    solids.bare.step(kStep);
    const auto d = Clock::now();
    ours += std::chrono::duration<double, std::micro>(b - a).count();
    bare += std::chrono::duration<double, std::micro>(c - b).count();
    solidsOnly += std::chrono::duration<double, std::micro>(d - c).count();
    ++steps;
  }
  state.counters["ours_us"] = ours / double(steps);
  state.counters["bare_us"] = bare / double(steps);
  state.counters["bare_solids_only_us"] = solidsOnly / double(steps);
  state.counters["ratio"] = bare > 0 ? ours / bare : 0;
  // The simulated seconds per second one core could reach if a frame cost nothing but the plain
  // library stepping this match's solid bodies: the floor of any design that keeps them as
  // library bodies.
  state.counters["bare_solids_only_sim_x"] = solidsOnly > 0 ? kStep * 1e6 / (solidsOnly / double(steps)) : 0;
  state.counters["bodies"] = copy.bodies;
  state.counters["triggers"] = copy.triggers;
  state.counters["statics"] = copy.statics;
}
BENCHMARK(BM_BattlePhysicsStepVsBareBullet)->Unit(benchmark::kMicrosecond);

void BM_HeadlessBattleFrames(benchmark::State& state) {
  RunningBattle battle;
  battle.world.steps(100, kStep);  // warm-up: every buffer of a running match has its size
  const engine::bench::AllocationScope allocations;
  for (auto _ : state) battle.world.step(kStep);
  state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  // Heap allocations per frame of the running match after the warm-up: 0 is the goal.
  state.counters["allocs_per_frame"] = double(allocations.count()) / double(state.iterations());
  state.counters["robots"] = double(battle.world.findAllWithTag("robot").size());
}
BENCHMARK(BM_HeadlessBattleFrames)->Unit(benchmark::kMicrosecond);

// A whole short match from the scene load: includes the build and the navigation bake.
void BM_HeadlessBattleRun(benchmark::State& state) {
  content::BattleRunOptions run;
  run.seed = 9;
  run.frames = int(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(content::runBattle(run).robotsInPlay);
  state.counters["frames_per_second"] =
      benchmark::Counter(double(state.iterations()) * double(run.frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessBattleRun)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Simulated seconds per second of one core (the rate is taken on CPU time, which a shared machine
// disturbs less than wall time) of seeded matches of the scene's 30 robots, from the scene
// load to the end of the run (the build and the navigation bake included, as in a headless run).
// Each round plays the next seed: a single match's course shifts with any change to the order
// of physics work, so one seed alone can mislead a comparison.
void BM_SeededMatchSimulatedSecondsPerWallSecond(benchmark::State& state) {
  content::BattleRunOptions run;
  run.seed = 7;
  run.frames = int(state.range(0));
  double simulated = 0;
  int robots = 0;
  for (auto _ : state) {
    run.afterFrame = [&robots](engine::World& world, int frame) {
      if (frame == 1) robots = int(world.findAllWithTag("robot").size());
    };
    const content::BattleSummary summary = content::runBattle(run);
    simulated += summary.simulatedSeconds;
    ++run.seed;  // seeds 7, 8, 9, ...
  }
  state.counters["sim_seconds_per_wall_second"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  state.counters["robots_at_start"] = robots;
}
BENCHMARK(BM_SeededMatchSimulatedSecondsPerWallSecond)->Arg(3000)->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace
