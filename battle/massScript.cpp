#include "battle/massScript.h"

#include <glm/glm.hpp>

#include "battle/BattleLayers.h"
#include "battle/robotController.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Contact.h"
#include "engine/physics/RigidBody.h"

namespace kestrune {

// Most pieces lie unattracted for most of a match: they sit out the physics steps until then.
void massScript::onCreate() {
  myrb = get<engine::RigidBody>();
  setIdle(Callback::physicsStep, !robot_);
}

void massScript::attractTo(engine::Entity& target) {
  robot_ = &target;
  setIdle(Callback::physicsStep, false);
}

void massScript::onPhysicsStep() {
  engine::Entity* target = robot_.get();
  if (!target) {
    setIdle(Callback::physicsStep, true);  // its target is gone: it rests until another attracts it
    return;
  }
  engine::Transform& t = transform();
  const glm::vec3 next = engine::math::moveTowards(t.position(), target->transform().position(), kPieceSpeed);
  const glm::vec3 scale = t.localScale();
  const glm::vec3 smaller = engine::math::moveTowards(scale, glm::vec3(kEndSize), kShrinkRate);
  engine::RigidBody* body = myrb.get();
  if (smaller != scale) {
    t.setLocalScale(smaller);
    // The physics system takes any transform change from code as a teleport, which drops a
    // pending physics move: while the piece still shrinks it is placed at the step's end point.
    t.setPosition(next);
  } else if (body) {
    // A physics move, so the piece sweeps into the robot instead of jumping through it.
    body->movePosition(next);
  } else {
    t.setPosition(next);
  }
}

void massScript::onTriggerBegin(engine::Collider& other) {
  if (!robot_) attractTo(other.entity());
}

void massScript::onContactBegin(const engine::Contact& contact) { consumeBy(contact); }

void massScript::onContactStay(const engine::Contact& contact) { consumeBy(contact); }

// A collision counts from its first step on, so a piece that only grazes a robot is still taken.
void massScript::consumeBy(const engine::Contact& contact) {
  if (!robot_ || !contact.otherBody || destroyPending()) return;
  engine::Entity& other = *contact.otherBody;
  if (!other.compareTag("robot")) return;
  world().destroy(entity());
  if (robotController* controller = other.get<robotController>()) controller->collectedMass += 1;
}

engine::Routine massScript::domases() {
  co_await engine::seconds(kCollectDelay);
  entity().setLayer(layers::mass);
}

void massScript::changeToMass() { startRoutine(domases()); }

}  // namespace kestrune
