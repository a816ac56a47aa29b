#pragma once
// Combat content: the bullet templates with their muzzle and hit effects, the turret's sphere
// trigger and the guns' wiring on every robot, and the battle scene's pool and damage number.
// Tuning comes from content/data/combat.json; which layers meet is the arena's table
// (content/data/arena.json).
#include <vector>

#include "battle/BattleLayers.h"
#include "battle/Weapons.h"
#include "engine/core/fwd.h"
#include "engine/physics/fwd.h"

namespace kestrune {
class ObjectPool;
class robotController;
}

namespace kestrune::content {

// Layer indices of the combat objects, named once in battle/BattleLayers.h; which of them meet
// is the arena's layer table.
struct CombatLayers {
  int bullet = layers::bullet;        // bullets
  int turret = layers::turret;        // turret spheres
  int robot = layers::robot;          // robots' solid bodies
  int ground = layers::defaultLayer;  // the arena's ground
};
const CombatLayers& combatLayers();

// Every template the battle's pool parks and reuses: bullets, muzzle flashes, hit effects. Kept
// for the whole process, like the robot catalogue.
const std::vector<const engine::Template*>& combatPoolTemplates();
// The bullet a gun with this record fires: the heavy one for long range.
const engine::Template& bulletFor(const Weapons& record);

// The turret's detection volume: the turret object goes to the turret layer and gets a sphere
// trigger reaching the robot's range (long when any of its weapons is long range, world units).
// The one place that makes it; turretController refits the radius to the robot's scale before
// its first frame.
engine::SphereCollider& addTurretSphere(engine::Entity& turret, const robotController& rc);

// Adds the turret's sphere and turretController to the robot's "turret" child and wires every
// gun under it (turret, bullet). Called by the robot templates.
void addRobotCombat(engine::Entity& root, robotController& rc);

// The battle scene's one object pool: made on the first call with the combat templates
// registered; later calls return that same pool so other content adds its templates to it. A
// pool kept from an earlier scene is never it.
ObjectPool& battlePool(engine::World& world);

// The battle scene's pool and the damage number.
void addCombatToScene(engine::World& world);

}  // namespace kestrune::content
