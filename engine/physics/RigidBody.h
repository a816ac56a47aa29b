#pragma once
// A rigid body on an entity: the colliders on it and on its descendants (up to the next body)
// move with it as one compound shape. Dynamic bodies write their pose back to the entity after
// every physics step; moving the entity's transform from code teleports the body.
//
// Settings may be changed at any time; before the body is enabled they are only remembered.
// When its entity is deactivated (not destroyed) the body is parked rather than removed, and taken
// up again when the entity comes back: a pooled copy costs the heap nothing to reuse.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class PhysicsSystem;

class RigidBody : public Component {
 public:
  float mass() const { return desc_.mass; }  // kilograms
  void setMass(float mass);
  bool isKinematic() const { return desc_.isKinematic; }
  void setKinematic(bool kinematic);
  bool useGravity() const { return desc_.useGravity; }
  void setUseGravity(bool useGravity);
  // Per-axis locks of world position and rotation.
  glm::bvec3 freezePosition() const { return desc_.freezePosition; }
  glm::bvec3 freezeRotation() const { return desc_.freezeRotation; }
  void setFreezePosition(glm::bvec3 axes);
  void setFreezeRotation(glm::bvec3 axes);
  void setFreezeAll(bool frozen);  // every position and rotation axis
  // Walks on the ground once it has landed: moved by its horizontal velocity and kept out of
  // walls, props and other such bodies by the physics wrapper rather than the solver (see
  // PhysicsWorld::setGroundMover). Falling, it is an ordinary dynamic body.
  bool groundMover() const { return desc_.groundMover; }
  void setGroundMover(bool groundMover);
  bool isLanded() const;
  float drag() const { return desc_.linearDamping; }
  void setDrag(float linear, float angular);

  glm::vec3 velocity() const;  // units per second
  void setVelocity(const glm::vec3& velocity);
  glm::vec3 angularVelocity() const;  // radians per second
  void setAngularVelocity(const glm::vec3& velocity);
  void addForce(const glm::vec3& force, physics::ForceMode mode = physics::ForceMode::force);
  void addTorque(const glm::vec3& torque, physics::ForceMode mode = physics::ForceMode::force);

  // The body's pose in the simulation (the entity's while it is not enabled).
  glm::vec3 position() const;
  glm::quat rotation() const;
  // Moves at the start of the next physics step: a kinematic body sweeps there and pushes what
  // is in the way; a dynamic body is put there. A body that is not enabled moves its entity.
  void movePosition(const glm::vec3& position);
  void moveRotation(const glm::quat& rotation);

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class PhysicsSystem;
  physics::BodyDesc desc_;
  PhysicsSystem* system_ = nullptr;
  physics::BodyId body_ = 0;
  // While its entity is switched off the body waits parked in the simulation (see PhysicsSystem).
  PhysicsSystem* parkedIn_ = nullptr;
  physics::BodyId parked_ = 0;
  uint64_t syncedVersion_ = 0;  // transform version after our last write or read
  bool moved_ = false;          // a move is waiting for the next step
  uint32_t writeIndex_ = 0;     // its place in the physics system's write-back order
  bool followed_ = false;       // its entity's moves reach the physics system
  RigidBody* nextFollower_ = nullptr;  // the next body on the same entity
  uint64_t order_ = 0;          // when it was enabled: the physics system syncs in this order
};

}  // namespace engine
