#pragma once
// Plain value types of the physics wrapper. Nothing here names the physics library, so game code
// and tests can use them without its headers.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::physics {

// Ids are handed out in creation order and never reused, so sorting by id gives an order that
// only depends on the order of operations (the pair lists and query results are sorted this way).
using BodyId = uint32_t;   // 0 = none
using ShapeId = uint32_t;  // 0 = none

struct Pose {
  glm::vec3 position{0.0f};                      // world units
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

enum class ShapeType { box, sphere, capsule, mesh };

// Sizes are final world sizes: the caller has already applied its scale.
struct ShapeDesc {
  ShapeType type = ShapeType::box;
  glm::vec3 halfExtents{0.5f};      // box, world units
  float radius = 0.5f;              // sphere and capsule, world units
  float height = 2.0f;              // capsule, end to end including both caps, world units
  int axis = 1;                     // capsule axis: 0 x, 1 y, 2 z
  std::vector<glm::vec3> vertices;  // mesh, in the shape's own frame
  std::vector<uint32_t> indices;    // mesh, three per triangle
  bool isTrigger = false;           // no contact response; reports overlaps instead
  int layer = 0;                    // 0..31
};

struct BodyDesc {
  Pose pose;
  float mass = 1.0f;                        // kilograms; ignored while kinematic
  bool isKinematic = false;                 // moved by code only, pushes dynamic bodies
  bool useGravity = true;
  glm::bvec3 freezePosition{false};         // per world axis
  glm::bvec3 freezeRotation{false};         // per world axis
  float linearDamping = 0.0f;               // fraction of velocity lost per second
  float angularDamping = 0.05f;
  // Walks on the ground: falls as a dynamic body until it stands on a solid shape, then moves by
  // its horizontal velocity at that height, kept out of solid shapes and other such bodies by
  // the wrapper instead of the library's solver (see PhysicsWorld::setGroundMover).
  bool groundMover = false;
};

enum class ForceMode {
  force,           // newtons, applied over the next step
  acceleration,    // units per second squared, ignores mass
  impulse,         // newton seconds, applied at once
  velocityChange,  // units per second, ignores mass
};

enum class Phase { begin, stay, end };

// One pair of shapes that overlap (trigger) or touch (contact), in one step. `a` < `b` by id.
struct PairEvent {
  Phase phase = Phase::begin;
  bool trigger = false;        // at least one of the two is a trigger
  ShapeId a = 0;
  ShapeId b = 0;
  glm::vec3 point{0.0f};       // contacts: where they touch (world); last known point for end
  glm::vec3 normalOnA{0.0f};   // contacts: unit normal pointing from b toward a
};

struct RayHit {
  ShapeId shape = 0;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};  // unit, facing the ray's origin side
  float distance = 0.0f;   // world units from the origin
};

}  // namespace engine::physics
