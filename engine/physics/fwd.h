#pragma once
// Declarations of the physics components and system, for headers that only hold pointers,
// references or Refs to them (see engine/core/fwd.h).

namespace engine {

class BoxCollider;
class CapsuleCollider;
class Collider;
class MeshCollider;
class PhysicsSystem;
class RigidBody;
class SphereCollider;
struct Contact;

}  // namespace engine
