#include "ai/newaimovment.h"

#include <algorithm>
#include <cmath>

#include "battle/gameConfigs.h"
#include "battle/robotController.h"
#include "engine/anim/AnimationController.h"
#include "engine/core/Entity.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/util/Random.h"

namespace kestrune {

namespace {

constexpr double kFirstDelay = 1;       // seconds before the first decision and arrival check
constexpr double kDecisionPeriod = 10;  // seconds
constexpr double kArrivalPeriod = 1;    // seconds
constexpr float kHealthChance = 0.05f;  // draws up to this seek a supply item
constexpr float kSafeChance = 0.45f;    // draws up to this (and above the last) pick a safe spot
constexpr int kRobotOffset = 30;        // world units: offsets -30..29 around a robot in sight
constexpr float kSafeAreaFactor = 0.75f;   // of the zone's scale on x
constexpr float kSafeAreaFallback = 5.0f;  // world units, once the zone has shrunk to nothing

}  // namespace

newaimovment::newaimovment() : seeRadius(30) {}

void newaimovment::onCreate() {
  scan_.reserve(kScanRoom);
  bindCall("myupdate", [this] { myupdate(); });
  bindCall("checkReached", [this] { checkReached(); });
}

void newaimovment::onFirstFrame() { fetchPartners(); }

void newaimovment::fetchPartners() {
  myRC = get<robotController>();
  myrb = get<engine::RigidBody>();
  m_Rigidbody = myrb;
  m_Animator = get<engine::AnimationController>();
  safezone = world().findWithTag("safezone");
}

void newaimovment::onFrame() {
  if (isStartedOnce || !gameConfigs::ins || !gameConfigs::ins->isStartingGame) return;
  isStartedOnce = true;
  repeat("myupdate", kFirstDelay, botTuning() ? botTuning()->decisionSeconds : kDecisionPeriod);
  repeat("checkReached", kFirstDelay, kArrivalPeriod);
}

const BotTuning* newaimovment::botTuning() const { return gameConfigs::botTuningFor(myRC.get()); }

void newaimovment::myupdate() { decide(world().random().value()); }

void newaimovment::decide(float r) {
  headwayChecks_ = 0;  // a new destination gets a fresh headway window
  const BotTuning* tuning = botTuning();
  if (r <= (tuning ? tuning->itemChance : kHealthChance)) {
    gotoNearHealth();
  } else if (r <= (tuning ? tuning->safeChance : kSafeChance)) {
    destenation = findSafePos();
  } else {
    gotoNearBot();
  }
}

void newaimovment::checkReached() {
  if (engine::math::isZero(destenation)) return;
  if (glm::distance(transform().position(), destenation) < kArrivalDistance) {
    myupdate();
    return;
  }
  // Straight-line walking has no way around a wall or a prop: one that holds the bot back for
  // two checks ends the walk, instead of pinning it there until the next timed decision.
  if (madeNoHeadway()) {
    ++stuckDecisions_;
    myupdate();
  }
}

bool newaimovment::madeNoHeadway() {
  const glm::vec3 here = transform().position();
  if (headwayChecks_ == 0) {
    headwayFrom_ = here;
    headwayChecks_ = 1;
    return false;
  }
  if (headwayChecks_ < kStuckChecks) {
    ++headwayChecks_;
    return false;
  }
  const glm::vec2 moved(here.x - headwayFrom_.x, here.z - headwayFrom_.z);
  headwayFrom_ = here;
  headwayChecks_ = 1;
  return glm::length(moved) < kStuckDistance;
}

void newaimovment::gotoNearHealth() {
  findtriggers();
  destenation = engine::math::isZero(healthpos) ? findSafePos() : healthpos;
}

void newaimovment::gotoNearBot() {
  findtriggers();
  if (engine::math::isZero(enemybot)) {
    destenation = findSafePos();
    return;
  }
  const int a = world().random().range(-kRobotOffset, kRobotOffset);
  const int b = world().random().range(-kRobotOffset, kRobotOffset);
  destenation = enemybot + glm::vec3(float(a), 0.0f, float(b));
}

void newaimovment::findtriggers() {
  enemybot = glm::vec3(0.0f);
  healthpos = glm::vec3(0.0f);
  IsInZone = false;
  auto* physics = world().system<engine::PhysicsSystem>();
  if (physics == nullptr) return;
  const BotTuning* tuning = botTuning();
  const int focus = tuning ? tuning->playerFocus : 0;
  bool seenPlayer = false;  // enemybot is the player's robot
  physics->overlapSphere(transform().position(), seeRadius, kScanMask, true, scan_);
  for (engine::Collider* shape : scan_) {
    engine::Entity& object = shape->entity();
    if (object.compareTag("safezone")) {
      IsInZone = true;
      continue;
    }
    // Later shapes overwrite earlier ones: the last listed robot and item win, unless the
    // difficulty ranks the player's robot first or last.
    if (object.compareTag("robot") && &object != &entity()) {
      const bool player = gameConfigs::isPlayerRobot(&object);
      if (focus != 0 && seenPlayer != player && !engine::math::isZero(enemybot) && player != (focus > 0)) continue;
      seenPlayer = player;
      enemybot = object.transform().position();
    } else if (object.compareTag("item")) {
      healthpos = object.transform().position();
    }
  }
}

glm::vec3 newaimovment::findSafePos() {
  const engine::Entity* zone = safezone.get();
  if (zone == nullptr) return glm::vec3(0.0f);  // no zone in the scene: no safe position to give
  float h = kSafeAreaFactor * zone->transform().localScale().x;
  if (h == 0.0f) h = kSafeAreaFallback;
  const float x = world().random().range(-h, h);
  const float z = world().random().range(-h, h);
  glm::vec3 p = zone->transform().position() + glm::vec3(x, 0.0f, z);
  p.x = std::clamp(p.x, kArenaMin, kArenaMax);
  p.z = std::clamp(p.z, kArenaMin, kArenaMax);
  return p;
}

void newaimovment::onPhysicsStep() {
  if (engine::math::isZero(destenation)) return;
  m_Move = destenation - transform().position();
  Move(m_Move);
}

}  // namespace kestrune
