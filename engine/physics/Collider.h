#pragma once
// Base of every collision shape component. A collider joins the nearest enabled RigidBody on its
// own entity or an ancestor; with none it is static. Its size follows the entity's world scale
// and its layer is the entity's layer.
//
// Trigger and contact callbacks go to every enabled component on the collider's entity and on
// the entity of its body (see PhysicsSystem for the order and for what ends a pair).
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class PhysicsSystem;
class RigidBody;

class Collider : public Component {
 public:
  bool isTrigger() const { return isTrigger_; }
  void setTrigger(bool trigger);
  // Offset of the shape in the entity's own frame (scaled with it), world units before scale.
  const glm::vec3& center() const { return center_; }
  void setCenter(const glm::vec3& center);

  // The body this collider moves with, or null when static (or not enabled).
  RigidBody* attachedBody() const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  // The shape in world sizes for the given world scale of the entity.
  virtual physics::ShapeDesc shapeDesc(const glm::vec3& scale) const = 0;
  // Bumped by every setter that changes the shape, so the physics system can tell cheaply.
  uint64_t revision() const { return revision_; }

 protected:
  void changed();

 private:
  friend class PhysicsSystem;
  bool isTrigger_ = false;
  glm::vec3 center_{0.0f};
  uint64_t revision_ = 1;

  // Kept by the physics system.
  PhysicsSystem* system_ = nullptr;
  physics::ShapeId shape_ = 0;
  // While its entity is switched off the shape waits parked in the simulation (see PhysicsSystem).
  PhysicsSystem* parkedIn_ = nullptr;
  physics::ShapeId parked_ = 0;
  RigidBody* body_ = nullptr;
  uint64_t syncedRevision_ = 0;
  uint64_t syncedVersion_ = 0;      // transform version the shape pose was taken from
  uint64_t syncedBodyVersion_ = 0;  // body transform version it was relative to
  glm::vec3 syncedScale_{1.0f};
  physics::Pose syncedPose_;
  int syncedLayer_ = 0;
  uint64_t order_ = 0;                 // when it was enabled: the physics system syncs in this order
  Collider* nextFollower_ = nullptr;   // the next collider on the same entity
  bool followed_ = false;              // its entity's moves reach the physics system
  bool reshapeListed_ = false;         // a changed shape waits for the next sync
};

}  // namespace engine
