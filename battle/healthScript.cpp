/*
 * Hit points fall in two places, in takeBulletDamage when a bullet lands and in onFrame while the
 * zone burns the robot, but only onFrame acts on the result. A robot brought to 0 by a bullet
 * therefore falls in its own next frame, not inside the hit. The safe-zone triggers keep the two
 * flags that decide whether the zone burns. Once destroyRobot has set isdead, further frames do
 * nothing.
 */
#include "battle/healthScript.h"

#include <algorithm>

#include "battle/BattleLayers.h"
#include "battle/eliminationLog.h"
#include "battle/gameConfigs.h"
#include "battle/massScript.h"
#include "battle/robotController.h"
#include "battle/zoneScript.h"
#include "battle/ObjectPool.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Image.h"
#include "engine/util/Random.h"

namespace kestrune {

void healthScript::onFirstFrame() {
  robotRC = get<robotController>();
  if (robotRC) {
    health = robotRC->health;
    // An idle robot keeps the ammo value it already has; only one driven at its first frame gets
    // the starting stock.
    if (robotRC->botstate != robotState::non && gameConfigs::ins) ammo = gameConfigs::ins->FirstAmmo;
  }
  if (engine::Entity* zoneObject = world().findWithTag("zone")) zone = zoneObject->get<zoneScript>();
}

void healthScript::onFrame() {
  if (isdead) return;
  const bool driven = robotRC && robotRC->botstate != robotState::non;
  // A robot burns only after it has been inside the safe zone once, so one created outside is
  // spared until then. The shield does not help here.
  if (started && !isinSafe && driven) {
    // zoneDamage is hit points per second: at 5, a frame of 0.02 s costs 0.1.
    if (zone) health -= zone->zoneDamage * world().time().delta();
    if (!CurBurnEff && burnEffect) {
      CurBurnEff = &world().spawn(*burnEffect, transform().position(), engine::math::euler(-90.0f, 0.0f, 0.0f), &entity());
    }
  } else if (CurBurnEff) {
    world().destroy(*CurBurnEff);
    CurBurnEff = nullptr;
  }
  if (health <= 0) destroyRobot();
  if (healtbar && robotRC && robotRC->health > 0) healtbar->setFill(health / robotRC->health);
}

void healthScript::onTriggerBegin(engine::Collider& other) {
  if (!other.entity().compareTag("safezone")) return;
  isinSafe = true;
  started = true;
}

void healthScript::onTriggerEnd(engine::Collider& other) {
  if (other.entity().compareTag("safezone")) isinSafe = false;
}

float healthScript::takeBulletDamage(float d) {
  if (shild > 0) {
    // The shield absorbs the whole bullet even when it is nearly spent: with 5 points left, a
    // bullet of 20 leaves -15 and costs no hit points. The next one reaches them.
    shild -= d;
    return d;
  }
  // The robot's controller as it is now, not as it was at the first frame: a bullet may reach a
  // robot whose health has not had its first frame yet.
  const robotController* rc = get<robotController>();
  const float dealt = rc && rc->botstate == robotState::player ? d * kPlayerDamageFactor : d;
  health -= dealt;
  return dealt;
}

void healthScript::destroyRobot() {
  if (isdead) return;
  engine::World& w = world();
  const size_t thrown = std::min(botparts.size(), kMaxThrownParts);
  for (size_t i = 0; i < thrown; ++i) {
    engine::Entity* part = botparts[i].get();
    if (!part) continue;
    part->setLayer(layers::minimap);
    part->setParent(nullptr, true);
    engine::RigidBody& body = part->add<engine::RigidBody>();
    part->add<engine::BoxCollider>();
    startMassRoutine(*part, body);
  }
  const glm::vec3 position = transform().position();
  const glm::quat rotation = transform().rotation();
  if (!explosionEffects.empty()) {
    const engine::Template* explosion = explosionEffects[size_t(w.random().range(0, int(explosionEffects.size())))];
    if (explosion) ObjectPool::take(w, *explosion, position + glm::vec3(0.0f, kExplosionHeight, 0.0f), rotation);
  }
  // Set before the match tables are told, so a second call would stop at the top and the
  // elimination is recorded once.
  isdead = true;
  if (item) w.spawn(*item, position, rotation);
  if (gameConfigs::ins && robotRC) {
    gameConfigs::ins->robotFell(entity());
    gameConfigs::ins->KilledBot(robotRC->robotName);
  }
  if (robotRC) eliminationLog::noteElimination(robotRC->robotName, w.time().time());
  w.destroy(entity());
}

void healthScript::startMassRoutine(engine::Entity& part, engine::RigidBody& body) {
  massScript* piece = part.get<massScript>();
  if (!piece) return;
  piece->startRoutine(piece->domases());
  piece->myrb = &body;
}

}  // namespace kestrune
