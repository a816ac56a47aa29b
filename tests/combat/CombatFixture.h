#pragma once
// A small battle on real physics: the ground tagged "ground", the match rules (started), the HUD
// tagged "uihelper", the aim joystick tagged "joystickWeapon", the damage number, the battle's pool
// with the combat templates, and robots with bodies, a turret sphere and guns built like the
// game's robots.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/gameConfigs.h"
#include "battle/healthScript.h"
#include "battle/robotController.h"
#include "battle/ObjectPool.h"
#include "combat/bulletController.h"
#include "combat/damager.h"
#include "combat/turretController.h"
#include "combat/weapon.h"
#include "content/ArenaContent.h"
#include "content/CombatContent.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Text.h"
#include "presentation/uihelperScript.h"

namespace kestrune::testing {

constexpr float kFrame = 0.02f;  // seconds: one physics step per frame

inline Weapons gunRecord(float damage, float count, float interval, float reload, float speed = 40,
                         weaponRange range = weaponRange::medRange) {
  Weapons record{};
  record.bulletDamage = damage;
  record.bulletcount = count;
  record.shootspeed = interval;
  record.reloadTime = reload;
  record.bulletSpeed = speed;
  record.wprange = range;
  record.fixWPrange = 1;
  return record;
}

struct CombatRobot {
  std::string name = "bot";
  robotState state = robotState::ai;
  float health = 100;
  float shild = 0;
  std::string tag = "robot";
  std::vector<Weapons> weapons{gunRecord(10, 5, 0.4f, 2)};
  bool soundSource = false;  // an audio source on the root, as the game's robots have
};

class CombatFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    physics = &world.ensureSystem<engine::PhysicsSystem>();
    // The battle's layer table: turret spheres hear robots only, bullets meet robots and ground.
    physics->setLayers(content::arenaData().layerMatrix);

    ground = &world.createEntity("ground");
    ground->setTag("ground");
    engine::Entity& floor = ground->createChild("floor");  // bullets stop on anything below "ground"
    floor.add<engine::MeshCollider>().setMesh({{-100, 0, -100}, {100, 0, -100}, {100, 0, 100}, {-100, 0, 100}},
                                              {0, 2, 1, 0, 3, 2});

    engine::Entity& rules = world.createEntity("gameConfigs");
    configs = &rules.add<gameConfigs>();
    configs->isGameStarted = true;

    engine::Entity& hudObject = world.createEntity("hud");
    hudObject.setTag("uihelper");
    hud = &hudObject.add<uihelperScript>();
    hudKills = &hudObject.createChild("kills").add<engine::ui::Text>();
    hudKills->text = "0";
    hud->kills = hudKills;

    engine::Entity& stick = world.createEntity("aim");
    stick.setTag("joystickWeapon");
    stick.add<engine::ui::Image>();
    stick.add<engine::ui::Joystick>();

    pool = &content::battlePool(world);

    engine::Entity& numberObject = world.createEntity("damager");
    numberText = &numberObject.add<engine::ui::Text>();
    numbers = &numberObject.add<damager>();
    numbers->dmtext = numberText;
    numbers->hidespeed = 2;
  }

  const engine::Template& robotTemplate(const CombatRobot& desc) {
    templates.push_back(std::make_unique<engine::Template>(desc.name, [desc](engine::Entity& root) {
      root.setTag(desc.tag);
      root.setLayer(content::combatLayers().robot);
      engine::RigidBody& body = root.add<engine::RigidBody>();
      body.setMass(100);
      engine::BoxCollider& hull = root.add<engine::BoxCollider>();
      hull.setSize({1, 2, 1});
      hull.setCenter({0, 1, 0});  // standing on the ground
      if (desc.soundSource) root.add<engine::AudioSource>();
      robotController& rc = root.add<robotController>();
      rc.botstate = desc.state;
      rc.robotName = desc.name;
      rc.health = desc.health;
      rc.weapons = desc.weapons;
      healthScript& hs = root.add<healthScript>();
      hs.health = desc.health;
      hs.shild = desc.shild;
      // Bullets work on these fields directly; the component's own frame work (zone burn and the
      // destruction at 0) stays off, so a victim at 0 or below can still be read afterwards.
      hs.setEnabled(false);
      engine::Entity& turret = root.createChild("turret");
      turret.transform().setLocalPosition({0.0f, 1.5f, 0.0f});
      for (size_t i = 0; i < desc.weapons.size(); ++i) {
        engine::Entity& gun = turret.createChild("gun" + std::to_string(i));
        weapon& w = gun.add<weapon>();
        w.robotRC = rc;
        w.wpNumber = int(i);
        engine::Entity& muzzle = gun.createChild("muzzle");
        muzzle.transform().setLocalPosition({0.0f, 0.0f, 1.0f});
        w.spawnPoint = muzzle;
      }
      content::addRobotCombat(root, rc);
    }));
    return *templates.back();
  }

  robotController& spawn(const CombatRobot& desc, glm::vec3 position, float yawDegrees = 0) {
    engine::Entity& e = world.spawn(robotTemplate(desc), position, engine::math::euler(0, yawDegrees, 0));
    return *e.get<robotController>();
  }
  static turretController& turretOf(robotController& rc) {
    return *rc.entity().findChild("turret")->get<turretController>();
  }
  static weapon& gunOf(robotController& rc, size_t index = 0) {
    return *rc.entity().findChild("turret")->child(index)->get<weapon>();
  }
  static healthScript& healthOf(robotController& rc) { return *rc.get<healthScript>(); }

  // A bullet from the pool as a gun would fire it, flying along `direction`.
  bulletController& fire(robotController* shooter, glm::vec3 from, glm::vec3 direction, float damage, float speed = 40) {
    const engine::Template& tmpl = content::bulletFor(gunRecord(damage, 1, 1, 1));
    engine::Entity& bullet = ObjectPool::take(world, tmpl, from, engine::math::lookRotation(direction));
    bulletController& bc = *bullet.get<bulletController>();
    bc.bulletDamage = damage;
    bc.bulletSpeed = speed;
    bc.myrobot = shooter ? &shooter->entity() : nullptr;
    bc.setbulletcolor(shooter && shooter->botstate == robotState::player ? 1 : 2);
    return bc;
  }

  void run(float seconds) { world.steps(int(seconds / kFrame + 0.5f), kFrame); }

  // Every bullet copy the pool made is parked or out; none is lost or destroyed.
  std::vector<bulletController*> allBullets() const { return world.findObjectsOfType<bulletController>(true); }

  int killsOf(const std::string& name) {
    const int* kills = configs->inGameTable.find(name);
    return kills ? *kills : 0;
  }

  std::vector<std::unique_ptr<engine::Template>> templates;  // outlive the world's entities
  engine::World world;
  engine::PhysicsSystem* physics = nullptr;
  engine::Entity* ground = nullptr;
  gameConfigs* configs = nullptr;
  uihelperScript* hud = nullptr;
  engine::ui::Text* hudKills = nullptr;
  ObjectPool* pool = nullptr;
  engine::ui::Text* numberText = nullptr;
  damager* numbers = nullptr;
};

}  // namespace kestrune::testing
