/*
 * Builds a small world for tests of walking robots and moves it forward in fixed steps. A test
 * calls build() first, which fills the world and the pointers below, then adds robots, markers and
 * walls and lets time pass with seconds(). Robots and markers are spawned from templates whose
 * builders put the components on the root, and keep() stores each template in the fixture because
 * it has to outlive what was spawned from it. The pointers own nothing, and moveStick and
 * cameraObject stay null when the setup leaves those parts out.
 */
#pragma once
// A flat arena with real physics and animation for the walking robots: a ground slab, the match
// rules, the move and aim sticks, a safe zone on the scan's zone layer and, when asked for, the
// main camera. Robots carry a body, the robots' walk animation with root motion and both
// movement components, as the battle's robots do.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ai/newaimovment.h"
#include "ai/playerMovment.h"
#include "battle/BattleLayers.h"
#include "battle/gameConfigs.h"
#include "battle/robotController.h"
#include "content/AnimationClips.h"
#include "engine/anim/AnimationController.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Text.h"

namespace kestrune::testing {

constexpr float kStep = 0.02f;  // seconds per frame

struct WalkerSpec {
  robotState state = robotState::player;
  float moveSpeed = 1;             // walk blend at full speed: 4.6 units per second
  float moveTrunSpeed = 120;       // degrees per second straight ahead
  float fixMove = 1;               // FixMoveSpeedMultiplier
  float fixAnim = 1.25f;           // FixAnimSpeedMultiplier
};

struct SceneSetup {
  bool moveStick = true;
  bool camera = false;
  // Read only when camera is true.
  glm::vec3 cameraEuler{30, 45, 0};  // degrees
};

class WalkScene : public ::testing::Test {
 protected:
  // Every test builds its scene first, with the settings it needs.
  void build(const SceneSetup& setup = {}) {
    physics = &world.ensureSystem<engine::PhysicsSystem>();
    engine::Entity& ground = world.createEntity("ground");
    // The slab is 1 thick and centred at y -0.5, so its top is at y 0, and it reaches from 0 to
    // 200 on x and z. Positions with y 0 are therefore on the surface.
    ground.transform().setPosition({100, -0.5f, 100});
    ground.add<engine::BoxCollider>().setSize({200, 1, 200});

    engine::Entity& rules = world.createEntity("gameConfigs");
    configs = &rules.add<gameConfigs>();
    for (int i = 0; i < 3; ++i) configs->uiInGameTable.emplace_back(rules.createChild("row").add<engine::ui::Text>());
    configs->playerTable = &rules.createChild("playerRow").add<engine::ui::Text>();

    if (setup.moveStick) {
      engine::Entity& stick = world.createEntity("joystickMove");
      stick.setTag("joystickMove");
      moveStick = &stick.add<engine::ui::Joystick>();
    }
    engine::Entity& aim = world.createEntity("joystickWeapon");
    aim.setTag("joystickWeapon");
    aimStick = &aim.add<engine::ui::Joystick>();
    if (setup.camera) {
      cameraObject = &world.createEntity("camera");
      cameraObject->setTag("MainCamera");
      cameraObject->transform().setPosition({90, 20, 90});
      cameraObject->transform().setEulerAngles(setup.cameraEuler);
      cameraObject->add<engine::Camera>();
    }

    zone = &world.createEntity("safezone");
    zone->setTag("safezone");
    zone->setLayer(layers::safezone);
    zone->transform().setPosition({100, 0, 100});
    zone->transform().setLocalScale({20, 1, 20});
    engine::SphereCollider& volume = zone->add<engine::SphereCollider>();
    // In local units: 0.5 times the scale of 20 gives a zone reaching 10 units from (100, 100)
    // along the ground.
    volume.setRadius(0.5f);
    // A trigger reports overlaps without pushing back, so robots can walk into the zone.
    volume.setTrigger(true);
  }

  robotController& spawnWalker(glm::vec3 position, WalkerSpec desc = {}) {
    // The settings are captured by value because the builder is stored in a template that lives on
    // after this call; a reference to desc would dangle.
    const engine::Template& tmpl = keep("walker", [desc](engine::Entity& root) {
      root.setTag("robot");
      root.setLayer(layers::robot);
      robotController& rc = root.add<robotController>();
      rc.botstate = desc.state;
      rc.moveSpeed = desc.moveSpeed;
      rc.moveTrunSpeed = desc.moveTrunSpeed;
      rc.FixMoveSpeedMultiplier = desc.fixMove;
      rc.FixAnimSpeedMultiplier = desc.fixAnim;
      engine::RigidBody& body = root.add<engine::RigidBody>();
      body.setMass(50);
      engine::BoxCollider& hull = root.add<engine::BoxCollider>();
      hull.setSize({1, 1, 1});
      // Raised by half its height, so the hull's underside is level with the entity's origin and a
      // robot spawned at y 0 stands on the slab instead of sticking in it.
      hull.setCenter({0, 0.5f, 0});
      // A failed assertion leaves only this builder: the failure is recorded, the spawn goes on,
      // and the two movement components below are not added.
      ASSERT_TRUE(content::fillAnimationController(root.add<engine::AnimationController>(), MoveType::robot));
      root.add<playerMovment>();
      root.add<newaimovment>();
    });
    return *world.spawn(tmpl, position).get<robotController>();
  }

  // A round marker of radius 0.5 that robots can pass through by default; with trigger false it is
  // a solid obstacle. Tag and layer are what tells one kind from another.
  engine::Entity& spawnMarker(const std::string& tag, int layer, glm::vec3 position, bool trigger = true) {
    const engine::Template& tmpl = keep(tag, [tag, layer, trigger](engine::Entity& root) {
      root.setTag(tag);
      root.setLayer(layer);
      engine::SphereCollider& shape = root.add<engine::SphereCollider>();
      shape.setRadius(0.5f);
      shape.setTrigger(trigger);
    });
    return world.spawn(tmpl, position);
  }

  // The position is the middle of the box, so a wall 2 high needs a centre at y 1 to stand on the
  // ground.
  engine::Entity& addWall(glm::vec3 centre, glm::vec3 size) {
    engine::Entity& wall = world.createEntity("wall");
    wall.transform().setPosition(centre);
    wall.add<engine::BoxCollider>().setSize(size);
    return wall;
  }

  // Rounds to the nearest step, since a quotient such as 0.6 / 0.02 may land just below 30 and a
  // plain cast would then drop a frame. Times under 0.01 s give no step at all.
  void seconds(float s) { world.steps(int(std::lround(s / kStep)), kStep); }

  // Heading on the ground: 0 looks along +z, 90 along +x and -90 along -x. Taking x before z in
  // atan2 is what puts zero on the forward axis.
  static float yawOf(const robotController& rc) {
    const glm::vec3 f = rc.transform().forward();
    return std::atan2(f.x, f.z) * 57.2957795f;  // degrees, (-180, 180]
  }

  // Templates are held by pointer, so the returned reference stays valid when the vector grows.
  // The name is not looked up: a second call with the same name stores a second template.
  const engine::Template& keep(const std::string& name, engine::Template::Builder build) {
    templates.push_back(std::make_unique<engine::Template>(name, std::move(build)));
    return *templates.back();
  }

  // Members are destroyed in reverse order, so this must stay declared above world for the world
  // to go first.
  std::vector<std::unique_ptr<engine::Template>> templates;  // outlive the world's entities
  engine::World world;
  engine::PhysicsSystem* physics = nullptr;
  gameConfigs* configs = nullptr;
  engine::ui::Joystick* moveStick = nullptr;
  engine::ui::Joystick* aimStick = nullptr;
  engine::Entity* cameraObject = nullptr;
  engine::Entity* zone = nullptr;
};

}  // namespace kestrune::testing
