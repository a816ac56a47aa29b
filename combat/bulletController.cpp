/*
 * Drives a bullet from the pool to its impact and back through a few flags that onEnable resets on
 * each reuse. While flying_ is set, onPhysicsStep sweeps ahead and either moves the bullet or
 * hands the first thing that stops it to hit. That ends the flight, deals the damage and sets
 * returning_, after which onFrame counts down to the return to the pool. A flight that reaches its
 * bound skips the countdown and goes back at once.
 */
#include "combat/bulletController.h"

#include "battle/eliminationLog.h"
#include "battle/gameConfigs.h"
#include "battle/healthScript.h"
#include "battle/robotController.h"
#include "battle/ObjectPool.h"
#include "combat/damager.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/util/Format.h"
#include "presentation/uihelperScript.h"

namespace kestrune {

namespace {
const glm::vec4 kHealthHitColour{1.0f, 0.92f, 0.016f, 1.0f};  // yellow
const glm::vec4 kShieldHitColour{0.0f, 0.0f, 1.0f, 1.0f};     // blue
constexpr float kDamageNumberHeight = 2.5f;                   // world units above the victim
}  // namespace

void bulletController::onCreate() {
  physics_ = world().system<engine::PhysicsSystem>();
  hits_.reserve(16);
  std::vector<engine::TrailRenderer*> foundTrails;
  entity().getAllInChildren(foundTrails);
  for (engine::TrailRenderer* trail : foundTrails) trails.emplace_back(trail);
  std::vector<engine::ParticleSystem*> foundParticles;
  entity().getAllInChildren(foundParticles);
  for (engine::ParticleSystem* system : foundParticles) particles.emplace_back(system);
  if (engine::Entity* hud = world().findWithTag("uihelper")) uihS = hud->get<uihelperScript>();
}

void bulletController::onEnable() {
  muzzlePending_ = muzzlePrefab != nullptr;
  for (const auto& look : deactives) {
    if (engine::Entity* e = look.get()) e->setActive(true);
  }
  // Points kept from the previous flight would otherwise draw a streak to the new muzzle.
  for (const auto& trail : trails) {
    if (engine::TrailRenderer* t = trail.get()) t->clear();
  }
  flying_ = true;
  returning_ = false;
  flown_ = 0;
  flightTime_ = 0;
}

void bulletController::setbulletcolor(int group) {
  const bool players = group == 1;
  if (engine::Renderer* renderer = rn.get()) renderer->setMaterial(players ? mygroup : enemygroup);
  hitPrefab = players ? bluehitfab : redhitfab;
}

void bulletController::onPhysicsStep() {
  if (!flying_) return;
  const float dt = world().time().delta();
  // Tested before moving, so a flight may overshoot the distance bound by up to one step. A bullet
  // with speed 0 adds nothing to flown_ and ends on flightTime_ instead.
  if (flown_ >= maxFlightDistance || flightTime_ >= maxFlightSeconds) {
    // Hit nothing within its bound: back to the pool without an effect.
    flying_ = false;
    ObjectPool::giveBack(world(), entity());
    return;
  }
  const float step = bulletSpeed * dt;
  engine::Transform& t = transform();
  const glm::vec3 from = t.position();
  const glm::vec3 direction = t.forward();
  // Looked up again in case onCreate found no physics system; without one the bullet flies on and
  // hits nothing.
  if (!physics_) physics_ = world().system<engine::PhysicsSystem>();
  if (physics_) {
    // The sweep takes half extents: a size of 0.2, 0.2, 0.6 at scale 1 gives 0.1, 0.1, 0.3. The
    // abs keeps a mirrored scale from making them negative.
    const glm::vec3 half = 0.5f * size * glm::abs(t.lossyScale());
    physics_->sweepBox(half, t.rotation(), from, from + direction * step, physics_->layers().row(entity().layer()), hits_);
    for (const engine::RaycastHit& touched : hits_) {
      if (!touched.body || !stopsAt(*touched.body)) continue;  // its own robot, a prop: flies on
      // The first accepted contact wins, which relies on hits_ running from near to far. The
      // bullet moves there before hit, which places the effect at the bullet's position.
      t.setPosition(from + direction * touched.distance);
      hit(*touched.body);
      return;
    }
  }
  t.setPosition(from + direction * step);
  flown_ += step;
  flightTime_ += dt;
}

void bulletController::onFrame() {
  if (!returning_) return;
  returnIn_ -= world().time().delta();
  if (returnIn_ <= 0) {
    returning_ = false;
    ObjectPool::giveBack(world(), entity());
  }
}

void bulletController::onAfterFrame() {
  // After every update of the frame the gun has placed the bullet at its muzzle.
  if (!muzzlePending_) return;
  muzzlePending_ = false;
  if (muzzlePrefab) ObjectPool::take(world(), *muzzlePrefab, transform().position(), transform().rotation());
}

bool bulletController::stopsAt(engine::Entity& victim) const {
  if (&victim == myrobot.get()) return false;  // leaving its own muzzle
  // Arena pieces match by the tag of their root, so a child shape needs no tag of its own.
  return victim.compareTag("robot") || victim.compareTag("itembot") || victim.root().compareTag("ground");
}

void bulletController::hit(engine::Entity& victim) {
  flying_ = false;
  bulletSpeed = 0;
  dealDamage(victim);
  // The bullet entity itself is not deactivated here, because onFrame still has to run the
  // countdown.
  for (const auto& look : deactives) {
    if (engine::Entity* e = look.get()) e->setActive(false);
  }
  for (const auto& system : particles) {
    if (engine::ParticleSystem* p = system.get()) p->stop();
  }
  if (hitPrefab) ObjectPool::take(world(), *hitPrefab, transform().position(), transform().rotation());
  returning_ = true;
  returnIn_ = unspawnTime;
}

void bulletController::dealDamage(engine::Entity& victim) {
  healthScript* hs = victim.get<healthScript>();
  if (!hs) return;
  // Read before the damage lands: this hit may use the shield up, and the number's colour tells
  // what was struck.
  const bool onShield = hs->shild > 0;
  // Only the hit that ends a robot credits its kill: a second bullet landing before the robot is
  // removed must not count the same elimination twice.
  const bool wasStanding = hs->health > 0;
  const float dealt = hs->takeBulletDamage(bulletDamage);
  engine::Entity* shooter = myrobot.get();
  if (!shooter) return;  // destroyed while the bullet flew: nothing to credit
  const robotController* shooterRC = shooter->get<robotController>();
  if (!shooterRC) return;
  const bool playerShot = shooterRC->botstate == robotState::player;
  uihelperScript* hud = uihS.get();
  if (playerShot) {
    if (hud) hud->damage += bulletDamage;
    showDamageNumber(victim, dealt, onShield);
  }
  // A robot going from 10 health to 0 counts here; the next bullet finds wasStanding false. Supply
  // robots take damage but, tagged itembot, give no kill.
  if (wasStanding && hs->health <= 0 && victim.compareTag("robot")) {
    if (playerShot && hud) hud->addkill();
    if (gameConfigs::ins) gameConfigs::ins->addkills(shooterRC->robotName);
    if (const robotController* victimRC = victim.get<robotController>()) {
      eliminationLog::noteKill(*shooter, shooterRC->robotName, victimRC->robotName);
    }
  }
}

void bulletController::showDamageNumber(const engine::Entity& victim, float amount, bool onShield) {
  damager* numbers = damager::ins.get();
  if (!numbers) return;
  numbers->ShowDamage(victim.transform().position() + glm::vec3(0.0f, kDamageNumberHeight, 0.0f),
                      engine::formatNumber(amount), onShield ? kShieldHitColour : kHealthHitColour);
}

}  // namespace kestrune
