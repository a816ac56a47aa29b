/*
 * Steers a computer robot by navigation agent through a loop of timed decisions. Each decision
 * first scans the surroundings, then clears a goal that has been reached or lost, and last picks a
 * goal by rank and sends the agent there. The scan's results and the current goal live in the
 * members, so the order of these three steps matters. Animation runs apart from this, each frame,
 * from the agent's actual velocity.
 */
#include "ai/aimovement.h"

#include "battle/gameConfigs.h"
#include "battle/robotController.h"
#include "engine/anim/AnimationController.h"
#include "engine/core/Entity.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/util/Random.h"

namespace kestrune {

namespace {

constexpr float kStoppedSpeed = 0.1f;        // world units per second: below this the agent has arrived
constexpr float kCaptureEqualChance = 0.05f;  // per scan, a supply robot of the same rarity
constexpr float kItemChance = 0.05f;          // per scan, a supply item in sight
constexpr float kSafeAreaFactor = 1.75f;      // of the zone's scale on x
constexpr float kSafeAreaFallback = 5.0f;     // world units, once the zone has shrunk to nothing
constexpr double kItemWait = 1.0;             // seconds standing at an item

bool startingGame() { return gameConfigs::ins && gameConfigs::ins->isStartingGame; }

}  // namespace

aimovement::aimovement() = default;

void aimovement::onFirstFrame() {
  m_Animator = get<engine::AnimationController>();
  aiagent = get<engine::NavAgent>();
  myRC = get<robotController>();
  myrb = get<engine::RigidBody>();
  nextzone = world().findWithTag("safezone");
  if (aiagent && myRC) {
    aiagent->speed = myRC->moveSpeed * kSpeedFactor;
    aiagent->angularSpeed = myRC->moveTrunSpeed;
  }
  startRoutine(decisionLoop());
  // Puts the agent at the robot's own position before any decision uses it; the loop starts with a
  // wait of at least a second.
  if (aiagent) aiagent->warp(transform().position());
}

void aimovement::onFrame() {
  if (startingGame()) updateAnimator();
}

void aimovement::updateAnimator() {
  if (!m_Animator || !aiagent) return;
  const glm::vec3 velocity = aiagent->velocity();
  // Dividing by kSpeedFactor undoes the scaling of the first frame: a moveSpeed of 2 gives an
  // agent speed of 9.2, which reaches the animator as 2 again at full pace.
  m_Animator->setFloat("speed", glm::length(velocity) / kSpeedFactor, 0.1f, world().time().delta());
  const bool moving = !engine::math::isZero(velocity);
  // The robot's multiplier applies only while it moves; standing still plays at normal rate.
  m_Animator->speed = moving && myRC ? myRC->FixAnimSpeedMultiplier : 1.0f;
}

engine::Routine aimovement::decisionLoop() {
  for (;;) {
    // The wait is drawn anew on each pass, so the gap between decisions keeps varying.
    co_await engine::seconds(world().random().range(1.0f, 1.5f));
    decide();
  }
}

engine::Routine aimovement::waitAtItem() {
  co_await engine::seconds(kItemWait);
  movestate = moveState::non;
  // Cleared together with the goal, so that reaching a later item can start a new wait.
  waitingforitem = false;
}

void aimovement::scan() {
  // Results are wiped before the query, so nothing from an earlier scan survives, even when there
  // is no physics system.
  isSeeEnemy = false;
  IsInZone = false;
  itembotPos = glm::vec3(0.0f);
  itemPos = glm::vec3(0.0f);
  auto* physics = world().system<engine::PhysicsSystem>();
  if (physics == nullptr) return;
  const std::vector<engine::Collider*> shapes =
      physics->overlapSphere(transform().position(), seeRadius, kScanMask, true);
  for (engine::Collider* shape : shapes) {
    engine::Entity& object = shape->entity();
    if (object.compareTag("safezone")) {
      IsInZone = true;
      continue;
    }
    if (!isSeeEnemy && object.compareTag("robot") && &object != &entity()) {
      isSeeEnemy = true;
      continue;
    }
    // The first supply robot that qualifies is kept and later ones are not looked at. With an own
    // robottype of 2, a 3 is taken outright, a 2 on a 5 % draw, and a 1 not at all.
    if (engine::math::isZero(itembotPos) && object.compareTag("itembot")) {
      const robotController* supply = object.getInParent<robotController>();
      if (supply != nullptr && myRC) {
        const auto theirs = static_cast<int32_t>(supply->robottype);
        const auto mine = static_cast<int32_t>(myRC->robottype);
        // The draw is made only for an equal rarity, so a seeded match repeats exactly.
        if (theirs > mine || (theirs == mine && world().random().value() < kCaptureEqualChance)) {
          itembotPos = object.transform().position();
        }
      }
      continue;
    }
    // One draw per item until one succeeds, so more items raise the odds: with three in sight, 1 -
    // 0.95^3, about 14 %. Once an item is chosen no further draws are made.
    if (engine::math::isZero(itemPos) && object.compareTag("item") && world().random().value() < kItemChance) {
      itemPos = object.transform().position();
    }
  }
}

// Needs nextzone to be set, which decide() checks first. The point lies in a square, not a circle:
// a scale of 20 gives h = 35, so a corner is about 49 units from the centre.
glm::vec3 aimovement::safePosition() {
  float h = kSafeAreaFactor * nextzone->transform().localScale().x;
  // With h at 0 every draw would land on the zone's exact centre.
  if (h == 0.0f) h = kSafeAreaFallback;
  const float x = world().random().range(-h, h);
  const float z = world().random().range(-h, h);
  return nextzone->transform().position() + glm::vec3(x, 0.0f, z);
}

void aimovement::setDestination(const glm::vec3& destination) { aiagent->setDestination(destination); }

void aimovement::decide() {
  if (!startingGame() || !aiagent || !aiagent->isOnNavMesh() || !myRC || myRC->botstate != robotState::ai) return;
  if (!nextzone) return;  // no safe zone in the scene: nothing to steer by

  // Must come before the arrival step, which compares the supply robot seen now with the one
  // walked to.
  scan();

  // Arrival.
  if (movestate != moveState::non && glm::length(aiagent->velocity()) < kStoppedSpeed && !aiagent->pathPending()) {
    // A slow agent counts as arrived only with no path pending, because one still waiting for its
    // path stands still too.
    if (movestate == moveState::item) {
      if (!waitingforitem) {
        // Decisions go on during the wait; the flag keeps them from starting a second one.
        waitingforitem = true;
        startRoutine(waitAtItem());
      }
    } else if (movestate == moveState::itembot) {
      // The goal holds while the scan still picks a supply robot at the same spot. If it moved, or
      // the scan picked none and left zero, the goal is dropped.
      if (!engine::math::approximately(lastitembotpos, itembotPos)) movestate = moveState::non;
    } else {
      movestate = moveState::non;
    }
  }

  // Lost enemy.
  if (movestate == moveState::enemy && !isSeeEnemy) movestate = moveState::non;

  // Choose: zone, then a supply robot, then an enemy, then an item, then a wander.
  if (!IsInZone) {
    // A destination is sent only when the goal changes. safePosition() draws a new point on each
    // call, so sending it at every decision would keep turning the robot around.
    if (movestate != moveState::zone) {
      movestate = moveState::zone;
      setDestination(safePosition());
    }
  } else if (!engine::math::isZero(itembotPos)) {
    if (movestate != moveState::itembot) {
      movestate = moveState::itembot;
      lastitembotpos = itembotPos;
      setDestination(itembotPos);
    }
  } else if (isSeeEnemy) {
    if (movestate != moveState::enemy) {
      movestate = moveState::enemy;
      setDestination(safePosition());
    }
  } else if (!engine::math::isZero(itemPos)) {
    if (movestate != moveState::item) {
      movestate = moveState::item;
      setDestination(itemPos);
    }
  } else if (movestate == moveState::non) {
    // Wandering starts only from no goal, so an unfinished walk is completed first, while the
    // higher ranks above may interrupt it.
    movestate = moveState::movenormal;
    setDestination(safePosition());
  }
}

}  // namespace kestrune
