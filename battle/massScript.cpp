#include "battle/massScript.h"

#include <glm/glm.hpp>

#include "battle/BattleLayers.h"
#include "battle/robotController.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Contact.h"

namespace kestrune {

void massScript::onCreate() { myrb = get<engine::RigidBody>(); }

void massScript::onPhysicsStep() {
  engine::Entity* target = robot.get();
  if (!target) return;
  const glm::vec3 from = transform().position();
  const glm::vec3 next = engine::math::moveTowards(from, target->transform().position(), kPieceSpeed);
  // A physics move, so the piece sweeps into the robot instead of jumping through it.
  if (engine::RigidBody* body = myrb.get()) {
    body->movePosition(next);
  } else {
    transform().setPosition(next);
  }
  transform().setLocalScale(engine::math::moveTowards(transform().localScale(), glm::vec3(kEndSize), kShrinkRate));
}

void massScript::onTriggerBegin(engine::Collider& other) {
  if (!robot) robot = &other.entity();
}

void massScript::onContactBegin(const engine::Contact& contact) { consumeBy(contact); }

void massScript::onContactStay(const engine::Contact& contact) { consumeBy(contact); }

// A collision counts from its first step on, so a piece that only grazes a robot is still taken.
void massScript::consumeBy(const engine::Contact& contact) {
  if (!robot || !contact.otherBody || destroyPending()) return;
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
