// Heap allocations per shot once the pool is warm: two robots on real physics firing at each other
// (guns, pooled bullets, hits, hit effects, returns), against the same scene with the guns off.
// The difference per shot is what firing costs the heap.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/gameConfigs.h"
#include "battle/healthScript.h"
#include "battle/robotController.h"
#include "bench/common/CountingAllocator.h"
#include "battle/ObjectPool.h"
#include "combat/turretController.h"
#include "combat/weapon.h"
#include "content/ArenaContent.h"
#include "content/CombatContent.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "presentation/uihelperScript.h"

namespace {

using namespace kestrune;

constexpr float kFrame = 0.02f;  // seconds

Weapons record() {
  Weapons w{};
  w.bulletDamage = 1;
  w.bulletcount = 6;
  w.shootspeed = 0.1f;
  w.reloadTime = 0.5f;
  w.bulletSpeed = 40;
  w.wprange = weaponRange::medRange;
  w.fixWPrange = 1;
  return w;
}

struct Duel {
  engine::World world;
  engine::Template robot{"duelist", [](engine::Entity& root) {
                           root.setTag("robot");
                           root.setLayer(content::combatLayers().robot);
                           root.add<engine::RigidBody>().setMass(100);
                           engine::BoxCollider& hull = root.add<engine::BoxCollider>();
                           hull.setSize({1, 2, 1});
                           hull.setCenter({0, 1, 0});
                           robotController& rc = root.add<robotController>();
                           rc.botstate = robotState::ai;
                           rc.isOnGround = true;  // standing from the start: the turrets aim at once
                           rc.health = 1e9f;      // the health script starts from the robot's figure
                           rc.isOnGround = true;  // standing from the start: the turrets aim at once
                           rc.health = 1e9f;      // the health script starts from the robot's figure
                           rc.robotName = "duelist";
                           rc.weapons = {record(), record()};
                           root.add<healthScript>().health = 1e9f;
                           engine::Entity& turret = root.createChild("turret");
                           turret.transform().setLocalPosition({0, 1.5f, 0});
                           for (int i = 0; i < 2; ++i) {
                             engine::Entity& gun = turret.createChild("gun");
                             gun.transform().setLocalPosition({i ? 0.3f : -0.3f, 0, 0});
                             weapon& w = gun.add<weapon>();
                             w.robotRC = rc;
                             w.wpNumber = i;
                             engine::Entity& muzzle = gun.createChild("muzzle");
                             muzzle.transform().setLocalPosition({0, 0, 1});
                             w.spawnPoint = muzzle;
                           }
                           content::addRobotCombat(root, rc);
                         }};
  std::vector<weapon*> guns;

  Duel() {
    engine::PhysicsSystem& physics = world.ensureSystem<engine::PhysicsSystem>();
    physics.setLayers(content::arenaData().layerMatrix);  // the battle's layer table
    engine::Entity& ground = world.createEntity("ground");
    ground.setTag("ground");
    ground.add<engine::MeshCollider>().setMesh({{-100, 0, -100}, {100, 0, -100}, {100, 0, 100}, {-100, 0, 100}},
                                               {0, 2, 1, 0, 3, 2});
    world.createEntity("rules").add<gameConfigs>().isGameStarted = true;
    engine::Entity& hud = world.createEntity("hud");
    hud.setTag("uihelper");
    hud.add<uihelperScript>();
    engine::Entity& stick = world.createEntity("aim");
    stick.setTag("joystickWeapon");
    stick.add<engine::ui::Image>();
    stick.add<engine::ui::Joystick>();
    world.createEntity("pool").add<ObjectPool>().templates = content::combatPoolTemplates();
    for (glm::vec3 at : {glm::vec3(0, 0, 0), glm::vec3(0, 0, 6)}) {
      engine::Entity& e = world.spawn(robot, at);
      for (engine::Entity* gun : e.findChild("turret")->children()) guns.push_back(gun->get<weapon>());
    }
  }
  float shotsLeft() const {
    float total = 0;
    for (const weapon* w : guns) total += w->bulletcount;
    return total;
  }
  void setGuns(bool on) {
    for (weapon* w : guns) w->setEnabled(on);
  }
};

// Counts shots as magazine decrements frame by frame.
void BM_AllocationsPerShotAfterWarmUp(benchmark::State& state) {
  Duel duel;
  duel.world.steps(500, kFrame);  // ten seconds: every store holds what a magazine cycle needs
  uint64_t firingAllocs = 0;
  uint64_t quietAllocs = 0;
  double shots = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    duel.setGuns(true);
    for (int i = 0; i < 50; ++i) {
      const float before = duel.shotsLeft();
      engine::bench::AllocationScope scope;
      duel.world.step(kFrame);
      firingAllocs += scope.count();
      const float after = duel.shotsLeft();
      if (after < before) shots += double(before - after);
    }
    duel.setGuns(false);
    duel.world.steps(200, kFrame);  // every bullet back home
    for (int i = 0; i < 50; ++i) {
      engine::bench::AllocationScope scope;
      duel.world.step(kFrame);
      quietAllocs += scope.count();
    }
    frames += 50;
  }
  state.counters["shots"] = shots;
  state.counters["allocs_per_firing_frame"] = double(firingAllocs) / double(frames);
  state.counters["allocs_per_quiet_frame"] = double(quietAllocs) / double(frames);
  state.counters["allocs_per_shot"] = shots > 0 ? (double(firingAllocs) - double(quietAllocs)) / shots : 0;
}
BENCHMARK(BM_AllocationsPerShotAfterWarmUp)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Where the cost of a shot sits: taking a warm bullet (no body: only its looks come back)
// and giving it back, with one physics step between, against a frame with nothing taken.
void BM_WarmBulletTakeStepReturn(benchmark::State& state) {
  Duel duel;
  duel.setGuns(false);
  const engine::Template& bullet = *content::combatPoolTemplates().back();
  engine::Entity* warm = &ObjectPool::take(duel.world, bullet, {50, 1, 50}, glm::quat(1, 0, 0, 0));
  duel.world.step(kFrame);
  ObjectPool::giveBack(duel.world, *warm);
  duel.world.steps(10, kFrame);
  uint64_t takeAllocs = 0, stepAllocs = 0, giveBackAllocs = 0, quietAllocs = 0;
  for (auto _ : state) {
    engine::bench::AllocationScope take;
    engine::Entity& b = ObjectPool::take(duel.world, bullet, {50, 1, 50}, glm::quat(1, 0, 0, 0));
    takeAllocs += take.count();
    engine::bench::AllocationScope step;
    duel.world.step(kFrame);
    stepAllocs += step.count();
    engine::bench::AllocationScope back;
    ObjectPool::giveBack(duel.world, b);
    giveBackAllocs += back.count();
    engine::bench::AllocationScope quiet;
    duel.world.step(kFrame);
    quietAllocs += quiet.count();
  }
  const double n = double(state.iterations());
  state.counters["take"] = double(takeAllocs) / n;
  state.counters["step_with_bullet"] = double(stepAllocs) / n;
  state.counters["give_back"] = double(giveBackAllocs) / n;
  state.counters["step_after_return"] = double(quietAllocs) / n;
}
BENCHMARK(BM_WarmBulletTakeStepReturn)->Iterations(200);

}  // namespace

namespace {

// The physics share of a take: a pooled copy that is only a body and a box, taken and returned.
void BM_WarmBareBodyTakeReturn(benchmark::State& state) {
  Duel duel;
  duel.setGuns(false);
  engine::Template bare("bare body", [](engine::Entity& root) {
    root.setLayer(content::combatLayers().bullet);
    root.add<engine::RigidBody>().setUseGravity(false);
    root.add<engine::BoxCollider>().setSize({0.2f, 0.2f, 0.6f});
  });
  ObjectPool* pool = duel.world.findObjectOfType<ObjectPool>();
  pool->templates.push_back(&bare);
  ObjectPool::giveBack(duel.world, ObjectPool::take(duel.world, bare, {50, 1, 50}, glm::quat(1, 0, 0, 0)));
  duel.world.steps(5, kFrame);
  uint64_t takeAllocs = 0, backAllocs = 0;
  for (auto _ : state) {
    engine::bench::AllocationScope take;
    engine::Entity& b = ObjectPool::take(duel.world, bare, {50, 1, 50}, glm::quat(1, 0, 0, 0));
    takeAllocs += take.count();
    duel.world.step(kFrame);
    engine::bench::AllocationScope back;
    ObjectPool::giveBack(duel.world, b);
    backAllocs += back.count();
    duel.world.step(kFrame);
  }
  state.counters["take"] = double(takeAllocs) / double(state.iterations());
  state.counters["give_back"] = double(backAllocs) / double(state.iterations());
}
BENCHMARK(BM_WarmBareBodyTakeReturn)->Iterations(200);

}  // namespace
