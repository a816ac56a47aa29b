/*
 * Passes a collider's shape changes and lifetime events on to the physics system; while system_ is
 * null, a setter only raises the revision.
 */
#include "engine/physics/Collider.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

void Collider::changed() {
  ++revision_;
  if (system_ != nullptr) system_->reshaped(*this);
}

void Collider::setTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  changed();
}

void Collider::setCenter(const glm::vec3& center) {
  center_ = center;
  changed();
}

RigidBody* Collider::attachedBody() const { return shape_ != 0 ? body_ : nullptr; }

void Collider::onEnable() { world().ensureSystem<PhysicsSystem>().addCollider(*this); }

void Collider::onDisable() {
  if (system_ != nullptr) system_->removeCollider(*this);
}

void Collider::onDestroy() {
  // A parked collider reports to the system holding its parked shape; otherwise the world's system
  // is looked up and may be null.
  PhysicsSystem* physics = parkedIn_ != nullptr ? parkedIn_ : world().system<PhysicsSystem>();
  if (physics != nullptr) physics->colliderDestroyed(*this);
}

}  // namespace engine
