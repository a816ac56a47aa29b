/*
 * Gives supply and robot tests a world in which robots touch items through physics instead of
 * direct calls. SetUp finishes the base fixture first, then adds the physics system, the layer
 * pairs and the ground to the same world. A test describes a robot with BotSpec and passes it to
 * spawnBot, which has botTemplate build a fresh template and spawns it. After that the test steps
 * the world and reads or changes the robot through rcOf and hsOf.
 */
#pragma once
// A battle world with the real physics: flat ground, the battle's layer pairs, the match rules,
// camera and HUD of BattleFixture, and robots with a solid body, the collection volume of our
// content, a level bar and text, six upgrade parts and one extra gun.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/BattleLayers.h"
#include "battle/collectMass.h"
#include "battle/healthScript.h"
#include "battle/robotController.h"
#include "combat/weapon.h"
#include "content/ArenaContent.h"
#include "content/RobotTemplates.h"
#include "content/SupplyContent.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/battle/BattleFixture.h"

namespace kestrune::testing {

// Tests fill this with designated initializers such as {.state = ..., .name = ...}, which must
// follow declaration order, so reordering fields breaks them. The defaults describe an idle common
// robot with 100 hit points.
struct BotSpec {
  robotState state = robotState::non;
  robotType rarity = robotType::common;
  std::string name = "bot";
  float maxHealth = 100;
  float shild = 0;
  float ammo = 0;
};

// Which battle layers meet which: each listed layer meets exactly these.
inline void setBattleLayerPairs(engine::PhysicsSystem& physics) {
  const std::vector<std::pair<int, std::vector<int>>> rows = {
      {layers::robot, {layers::defaultLayer, layers::robot, layers::turret, layers::mass, layers::item, layers::safezone}},
      {layers::turret, {layers::robot}},
      {layers::minimap, {layers::defaultLayer, layers::minimap}},
      {layers::mass, {layers::defaultLayer, layers::robot, layers::mass}},
      {layers::item, {layers::robot}},
      {layers::safezone, {layers::robot}},
      {layers::collector, {layers::mass, layers::item, layers::safezone}},
  };
  // All rows are cleared before any pair is set, so clearing a later row cannot undo a pair that
  // an earlier row has just allowed.
  for (const auto& [layer, others] : rows) {
    for (int other = 0; other < 32; ++other) physics.setCollides(layer, other, false);
  }
  for (const auto& [layer, others] : rows) {
    for (int other : others) physics.setCollides(layer, other, true);
  }
}

class SupplyFixture : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    physics = &world.ensureSystem<engine::PhysicsSystem>();
    setBattleLayerPairs(*physics);
    // Ground as the arena has it: a slab whose top is y = 0.
    engine::Entity& ground = world.createEntity("ground");
    engine::BoxCollider& slab = ground.add<engine::BoxCollider>();
    // The slab reaches from -50 to 250 on x and z, because it is 300 wide around 100.
    slab.setSize({300, content::kGroundThickness, 300});
    slab.setCenter({100, -content::kGroundThickness * 0.5f, 100});
  }

  const engine::Template& botTemplate(const BotSpec& desc) {
    // The lambda copies desc, so the template does not depend on the caller's object, which is
    // often a temporary.
    templates.push_back(std::make_unique<engine::Template>(desc.name, [desc](engine::Entity& root) {
      root.setTag("robot");
      root.setLayer(layers::robot);
      robotController& rc = root.add<robotController>();
      rc.botstate = desc.state;
      rc.robottype = desc.rarity;
      rc.robotName = desc.name;
      rc.health = desc.maxHealth;
      rc.weapons = {makeWeapon(10, 5, 2, 0.25f), makeWeapon(10, 5, 2, 0.25f), makeWeapon(12, 3, 2, 0.5f)};
      // The game's own interval table, as every robot of the catalogue carries it.
      rc.fireIntervals = content::robotTemplates().front()->stats<robotController>()->fireIntervals;
      healthScript& hs = root.add<healthScript>();
      hs.health = desc.maxHealth;
      hs.shild = desc.shild;
      hs.ammo = desc.ammo;
      root.add<playerMovment>();
      root.add<newaimovment>();
      root.add<groupcolor>();
      engine::RigidBody& body = root.add<engine::RigidBody>();
      // A kinematic body is not pushed by contacts or gravity, so a robot stays where a test puts
      // it.
      body.setKinematic(true);
      body.setMass(100);
      engine::BoxCollider& hull = root.add<engine::BoxCollider>();
      hull.setSize({2, 2, 2});
      // Half of the height of 2 lifts the box so that its underside is level with the robot's
      // origin.
      hull.setCenter({0, 1, 0});
      content::addCollectionVolume(root);
      rc.levelimg = root.createChild("levelbar").add<engine::ui::Image>();
      rc.levelimg->fillAmount = 0;
      rc.uilevel = root.createChild("level").add<engine::ui::Text>();
      rc.uilevel->text = "1";
      for (int i = 0; i < 6; ++i) {
        engine::Entity& part = root.createChild("part" + std::to_string(i));
        part.setActive(false);
        rc.robotups.emplace_back(part);
      }
      weapon& extra = root.createChild("extragun").add<weapon>();
      // Counting from 0, this is the last of the three weapon records above.
      extra.wpNumber = 2;
      extra.setEnabled(false);
      rc.wpups.emplace_back(extra);
    }));
    return *templates.back();
  }

  engine::Entity& spawnBot(const BotSpec& desc = {}, glm::vec3 position = glm::vec3(0.0f)) {
    return world.spawn(botTemplate(desc), position);
  }

  // Rounds to the nearest whole frame: with 0.02 s frames, 0.05 s is 2.5 frames and runs 3.
  void seconds(double s) { world.steps(int(s / kFrame + 0.5), kFrame); }

  engine::PhysicsSystem* physics = nullptr;
};

// The entity must carry the component, as robots from spawnBot do.
inline robotController& rcOf(engine::Entity& e) { return *e.get<robotController>(); }
inline healthScript& hsOf(engine::Entity& e) { return *e.get<healthScript>(); }

}  // namespace kestrune::testing
