/*
 * Runs a gun's two countdowns frame by frame and launches bullets when they allow it. The counters
 * are filled once from the record; after that a frame spends either reload time or, with rounds
 * left and a target, the shot interval, but not both. When the interval runs out, a shot refills
 * it, takes one round and aims along the turret's forward. Damage, speed, owner and colour are
 * then written onto the bullet itself.
 */
#include "combat/weapon.h"

#include "battle/gameConfigs.h"
#include "battle/healthScript.h"
#include "battle/robotController.h"
#include "battle/ObjectPool.h"
#include "combat/bulletController.h"
#include "combat/turretController.h"
#include "engine/anim/AnimationController.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/util/Random.h"

namespace kestrune {

const Weapons* weapon::record() const {
  const robotController* rc = robotRC.get();
  if (!rc || wpNumber < 0 || size_t(wpNumber) >= rc->weapons.size()) return nullptr;
  return &rc->weapons[size_t(wpNumber)];
}

void weapon::onFirstFrame() {
  if (const Weapons* rec = record()) {
    // Full interval first: the first shot comes one interval after the turret has a target.
    shootspeed = rec->shootspeed;
    bulletcount = rec->bulletcount;
    reloadTime = rec->reloadTime;
  }
  m_Animator = get<engine::AnimationController>();
  if (robotController* rc = robotRC.get()) myhs = rc->get<healthScript>();
  turretController* turret = robotTC.get();
  // The turret is looked at once, here: nothing in this class switches the gun back on if the
  // turret is enabled later.
  if (!turret || !turret->enabled()) setEnabled(false);
}

void weapon::onFrame() {
  turretController* turret = robotTC.get();
  isshooting = turret && turret->isshooting;
  const Weapons* rec = record();
  if (!rec) return;
  const float t = world().time().delta();
  engine::AnimationController* animator = m_Animator.get();
  if (bulletcount <= 0) {
    // The reload runs whether or not there is a target.
    reloadTime -= t;
    if (reloadTime <= 0) {
      reloadTime = rec->reloadTime;
      bulletcount = rec->bulletcount;
    }
    // Also reached on the frame that refills the magazine, so firing resumes on the next frame at
    // the earliest.
    if (animator) animator->setEnabled(false);
    return;
  }
  if (isshooting) {
    shootspeed -= t;
    // What is left below zero is dropped, so a long frame still fires only once.
    if (shootspeed <= 0) shoot(*rec);
  }
  if (animator) animator->setEnabled(isshooting);
}

// Interval and round are spent before the checks, so a gun lacking its robot, turret or bullet
// template still works through its magazine.
void weapon::shoot(const Weapons& rec) {
  shootspeed = rec.shootspeed;
  bulletcount -= 1;
  robotController* rc = robotRC.get();
  turretController* turret = robotTC.get();
  if (!rc || !turret || !bulletFap) return;

  const glm::vec3 aimPoint = rc->transform().position() + turret->transform().forward() * (rec.range + rec.fixWPrange);
  const glm::vec3 muzzle = spawnPoint ? spawnPoint->transform().position() : transform().position();
  glm::vec3 dir = aimPoint - muzzle;
  // Normalizing a zero vector would divide by zero, so a muzzle exactly at the aim point uses the
  // turret's forward.
  dir = engine::math::isZero(dir) ? turret->transform().forward() : glm::normalize(dir);
  engine::Random& random = world().random();
  // A computer robot's bullets at the player's robot spread as the match's difficulty says.
  const BotTuning* tuning = gameConfigs::isPlayerRobot(turret->enemy.get()) ? gameConfigs::botTuningFor(rc) : nullptr;
  const float spread = tuning ? tuning->spreadDegrees : kSpreadDegrees;
  const float r1 = random.range(-spread, spread);  // yaw spread
  const float r2 = random.range(-spread, spread);  // roll about the flight axis
  // Multiplying on the right applies the spread in the bullet's own frame, relative to dir, not
  // about world axes.
  const glm::quat rotation = engine::math::lookRotation(dir, {0.0f, 1.0f, 0.0f}) * engine::math::euler(0.0f, r1, r2);

  engine::Entity& bullet = ObjectPool::take(world(), *bulletFap, muzzle, rotation);
  bulletController* bc = bullet.get<bulletController>();
  if (!bc) return;
  // Written for each shot, because a pooled bullet may have been fired before with other values.
  bc->bulletDamage = rec.bulletDamage;
  bc->bulletSpeed = rec.bulletSpeed;
  bc->myrobot = rc->entity();
  if (bc->sound) playShotSound(bc->sound);
  bc->setbulletcolor(rc->botstate == robotState::player ? 1 : 2);
}

void weapon::playShotSound(const engine::AudioClipPtr& sound) {
  engine::AudioSource* source = robotRC ? robotRC->audiosoruce.get() : nullptr;
  if (!source) return;
  source->clip = sound;
  source->play();
}

}  // namespace kestrune
