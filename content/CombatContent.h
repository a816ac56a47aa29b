#pragma once
// Combat content: the bullet templates with their muzzle and hit effects, the turret's sphere
// trigger and the guns' wiring on every robot, and the battle scene's pool and damage number.
// Tuning comes from content/data/combat.json.
#include <vector>

#include "battle/Weapons.h"
#include "engine/core/Template.h"

namespace engine {
class Entity;
class PhysicsSystem;
class World;
}  // namespace engine

namespace kestrune {
class robotController;
}

namespace kestrune::content {

struct CombatLayers {
  int bullet = 13;  // bullets: they meet robots and the ground only
  int turret = 9;   // turret spheres
  int robot = 8;    // robots' solid bodies
  int ground = 0;   // the arena's ground
};
const CombatLayers& combatLayers();

// Every template the battle's pool parks and reuses: bullets, muzzle flashes, hit effects. Kept
// for the whole process, like the robot catalogue.
const std::vector<const engine::Template*>& combatPoolTemplates();
// The bullet a gun with this record fires: the heavy one for long range.
const engine::Template& bulletFor(const Weapons& record);

// Adds the turret's sphere trigger and turretController to the robot's "turret" child and wires
// every gun under it (turret, bullet). Called by the robot templates.
void addRobotCombat(engine::Entity& root, robotController& rc);

// The battle scene's pool with the combat templates registered, the damage number, and the
// bullets' layer rules.
void addCombatToScene(engine::World& world);

// Bullets meet robots and the ground and nothing else (not each other, not triggers). Kept in one
// place until the battle's layer matrix says it.
void configureBulletLayer(engine::PhysicsSystem& physics);

}  // namespace kestrune::content
