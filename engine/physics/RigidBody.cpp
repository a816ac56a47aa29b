/*
 * Forwards a body's settings, motion and moves to the physics simulation. Setters for settings
 * write desc_ first and reach the simulation only when body_ is nonzero, so a value set earlier
 * waits in desc_. Velocities, forces and torques have no such copy: without a body they are
 * dropped, and velocities read as zero. system_ is used unchecked wherever body_ is nonzero, so
 * the two must be set and cleared together.
 */
#include "engine/physics/RigidBody.h"

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

void RigidBody::setMass(float mass) {
  desc_.mass = mass;
  if (body_ != 0) system_->simulation().setMass(body_, mass);
}

void RigidBody::setKinematic(bool kinematic) {
  desc_.isKinematic = kinematic;
  if (body_ != 0) {
    system_->simulation().setKinematic(body_, kinematic);
    // The system hears of this change as well as the simulation; the other setters tell only the
    // simulation.
    system_->bodyKindChanged();
  }
}

void RigidBody::setGroundMover(bool groundMover) {
  desc_.groundMover = groundMover;
  if (body_ != 0) system_->simulation().setGroundMover(body_, groundMover);
}

bool RigidBody::isLanded() const { return body_ != 0 && system_->simulation().isLanded(body_); }

void RigidBody::setUseGravity(bool useGravity) {
  desc_.useGravity = useGravity;
  if (body_ != 0) system_->simulation().setUseGravity(body_, useGravity);
}

void RigidBody::setFreezePosition(glm::bvec3 axes) {
  desc_.freezePosition = axes;
  // The simulation takes both masks in one call, so the rotation locks are sent again from desc_
  // to keep them as they were.
  if (body_ != 0) system_->simulation().setFreeze(body_, desc_.freezePosition, desc_.freezeRotation);
}

void RigidBody::setFreezeRotation(glm::bvec3 axes) {
  desc_.freezeRotation = axes;
  if (body_ != 0) system_->simulation().setFreeze(body_, desc_.freezePosition, desc_.freezeRotation);
}

void RigidBody::setFreezeAll(bool frozen) {
  desc_.freezePosition = glm::bvec3(frozen);
  desc_.freezeRotation = glm::bvec3(frozen);
  if (body_ != 0) system_->simulation().setFreeze(body_, desc_.freezePosition, desc_.freezeRotation);
}

void RigidBody::setDrag(float linear, float angular) {
  desc_.linearDamping = linear;
  desc_.angularDamping = angular;
  if (body_ != 0) system_->simulation().setDamping(body_, linear, angular);
}

glm::vec3 RigidBody::velocity() const { return body_ != 0 ? system_->simulation().velocity(body_) : glm::vec3(0.0f); }

void RigidBody::setVelocity(const glm::vec3& velocity) {
  if (body_ != 0) system_->simulation().setVelocity(body_, velocity);
}

glm::vec3 RigidBody::angularVelocity() const {
  return body_ != 0 ? system_->simulation().angularVelocity(body_) : glm::vec3(0.0f);
}

void RigidBody::setAngularVelocity(const glm::vec3& velocity) {
  if (body_ != 0) system_->simulation().setAngularVelocity(body_, velocity);
}

void RigidBody::addForce(const glm::vec3& force, physics::ForceMode mode) {
  if (body_ != 0) system_->simulation().addForce(body_, force, mode);
}

void RigidBody::addTorque(const glm::vec3& torque, physics::ForceMode mode) {
  if (body_ != 0) system_->simulation().addTorque(body_, torque, mode);
}

glm::vec3 RigidBody::position() const {
  return body_ != 0 ? system_->simulation().bodyPose(body_).position : transform().position();
}

glm::quat RigidBody::rotation() const {
  return body_ != 0 ? system_->simulation().bodyPose(body_).rotation : transform().rotation();
}

void RigidBody::movePosition(const glm::vec3& position) {
  if (body_ != 0) {
    system_->simulation().movePosition(body_, position);
    // moved_ is shared with moveRotation, so a position and a rotation set before the next step
    // report the body to the system once, not twice.
    if (!moved_) system_->bodyMoved(*this);
    moved_ = true;
  } else {
    transform().setPosition(position);
  }
}

void RigidBody::moveRotation(const glm::quat& rotation) {
  if (body_ != 0) {
    system_->simulation().moveRotation(body_, rotation);
    if (!moved_) system_->bodyMoved(*this);
    moved_ = true;
  } else {
    transform().setRotation(rotation);
  }
}

void RigidBody::onEnable() { world().ensureSystem<PhysicsSystem>().addBody(*this); }

void RigidBody::onDisable() {
  // system_ is null when no system holds the body, and then there is nothing to remove.
  if (system_ != nullptr) system_->removeBody(*this);
}

void RigidBody::onDestroy() {
  // A parked body is tracked through parkedIn_, apart from system_, so the system keeping it must
  // be told here that the component is going away.
  if (parkedIn_ != nullptr) parkedIn_->bodyDestroyed(*this);
}

}  // namespace engine
