#pragma once
// A movement try-out: pushes a physics body straight at a target object at a constant speed,
// facing the way it goes.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/physics/fwd.h"

namespace kestrune {

class testlocalavoid : public engine::Component {
 public:
  static constexpr float kSpeed = 10.0f;  // world units per second

  engine::Ref<engine::Entity> target;  // the object to move toward
  engine::Ref<engine::RigidBody> rb;   // the body that is moved

  void onPhysicsStep() override;
};

}  // namespace kestrune
