#pragma once
// The rigid-body simulation with plain types in and out; its sources (PhysicsWorldImpl.h and the
// files it names) are the only place that talks to the physics library.
//
// Bodies own no shapes: shapes are created on their own and attached to a body (or left static).
// The solid shapes of one body form one compound; a trigger shape attached to a body follows it
// but is a separate overlap volume, so it never touches its own body's shapes.
//
// step(dt) moves the world by one fixed step and then diffs the overlapping pairs against the
// previous step: the result is one begin, stay or end event per pair, sorted by (a, b) id.
// Removing a shape (or detaching it from the simulation in any other way) ends every pair it was
// in: the end events come first in the next step's list, so an overlap never stays "inside".
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/physics/LayerMatrix.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine::physics {

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Layers. Changing the matrix re-filters every pair at once.
  const LayerMatrix& layers() const;
  void setLayers(const LayerMatrix& layers);
  void setCollides(int layerA, int layerB, bool collides);

  void setGravity(const glm::vec3& gravity);  // units per second squared, default (0, -9.81, 0)
  glm::vec3 gravity() const;

  // Bodies.
  BodyId createBody(const BodyDesc& desc);
  void destroyBody(BodyId body);  // its shapes stay, as static shapes at their last world pose
  bool hasBody(BodyId body) const;
  Pose bodyPose(BodyId body) const;
  void setBodyPose(BodyId body, const Pose& pose);         // a teleport, effective at once
  void movePosition(BodyId body, const glm::vec3& position);  // applied at the start of the next step
  void moveRotation(BodyId body, const glm::quat& rotation);  // applied at the start of the next step
  glm::vec3 velocity(BodyId body) const;                  // units per second
  void setVelocity(BodyId body, const glm::vec3& velocity);
  glm::vec3 angularVelocity(BodyId body) const;           // radians per second
  void setAngularVelocity(BodyId body, const glm::vec3& velocity);
  void addForce(BodyId body, const glm::vec3& force, ForceMode mode = ForceMode::force);
  void addTorque(BodyId body, const glm::vec3& torque, ForceMode mode = ForceMode::force);
  bool isKinematic(BodyId body) const;
  void setKinematic(BodyId body, bool kinematic);
  float mass(BodyId body) const;
  void setMass(BodyId body, float mass);
  bool useGravity(BodyId body) const;
  void setUseGravity(BodyId body, bool useGravity);
  void setFreeze(BodyId body, glm::bvec3 position, glm::bvec3 rotation);
  void setDamping(BodyId body, float linear, float angular);
  // Ground movers: see BodyDesc::groundMover. Once landed a mover is kinematic to the library
  // (triggers and dynamic bodies still meet it; static and kinematic solids and other movers do
  // not, it is kept out of them on its own): velocity() is its walk, setVelocity sets the walk
  // (an upward part makes it jump, that is fall again), a force, a torque or a teleport off its
  // height makes it fall again as well. Its landing and walk happen at the start of each step.
  void setGroundMover(BodyId body, bool groundMover);
  bool isLanded(BodyId body) const;

  // Shapes. `pose` is relative to the body when attached, the world pose when static. A static
  // shape's bounds are set by these calls only (the step does not revisit them).
  // Meshes are static only (a programmer error otherwise; the shape is left static).
  ShapeId createShape(const ShapeDesc& desc, BodyId body, const Pose& pose);
  void destroyShape(ShapeId shape);
  bool hasShape(ShapeId shape) const;
  // Keeps the shape's id and its pairs: a scaled trigger keeps reporting "stay".
  void setShapeGeometry(ShapeId shape, const ShapeDesc& desc);
  void setShapeLayer(ShapeId shape, int layer);
  void setShapePose(ShapeId shape, const Pose& pose);
  // Moves the shape to another body (0: static at `pose` in world space).
  void setShapeBody(ShapeId shape, BodyId body, const Pose& pose);
  BodyId shapeBody(ShapeId shape) const;
  bool isTrigger(ShapeId shape) const;
  int shapeLayer(ShapeId shape) const;
  Pose shapeWorldPose(ShapeId shape) const;

  // Parking: a body or shape whose entity is switched off for a while (a pooled copy) leaves the
  // simulation but keeps its records and library objects, so taking it into use again makes no
  // heap allocation. Parking ends every pair it was in, like a removal; a parked body or shape
  // meets nothing, moves not and is seen by no query. Unparking hands out a fresh id, the one a
  // newly created body or shape would get, so the order of events is that of a new object.
  // A parked body keeps its shapes attached; destroying a parked id works as for a live one.
  void parkBody(BodyId body);
  BodyId unparkBody(BodyId parked, const BodyDesc& desc);  // 0 when `parked` is not a parked body
  void parkShape(ShapeId shape);
  // Like createShape(desc, body, pose) for a parked shape; 0 when `parked` is not a parked shape.
  ShapeId unparkShape(ShapeId parked, const ShapeDesc& desc, BodyId body, const Pose& pose);
  bool isParked(BodyId body) const;
  bool isShapeParked(ShapeId shape) const;

  // One fixed step; then events() holds this step's pair events.
  void step(float dt);
  const std::vector<PairEvent>& events() const;
  // Takes out the end events still waiting for the next step that involve `shape`, for a caller
  // that must deliver them now (its object is about to go away).
  std::vector<PairEvent> takePendingEnds(ShapeId shape);
  // The same into `out` (cleared first), for callers that keep a buffer.
  void takePendingEnds(ShapeId shape, std::vector<PairEvent>& out);

  // Queries see the world as the last step (or later teleports) left it.
  // Shapes overlapping the sphere whose layer is in layerMask, sorted by id.
  std::vector<ShapeId> overlapSphere(const glm::vec3& center, float radius, uint32_t layerMask,
                                     bool includeTriggers) const;
  // The same into `out` (cleared first), for callers that keep a buffer.
  void overlapSphere(const glm::vec3& center, float radius, uint32_t layerMask, bool includeTriggers,
                     std::vector<ShapeId>& out) const;
  // First shape hit along the ray within maxDistance whose layer is in layerMask.
  std::optional<RayHit> raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                uint32_t layerMask, bool includeTriggers) const;

  // Starts over as a new world with the same layers and gravity: ids from 1 again and an empty
  // broadphase and pair cache, so what is built next meets the library's state of a fresh
  // process. Only an empty world restarts (false otherwise): a live id must never change meaning.
  bool restartIfEmpty();

  // The solid shapes whose layer is in layerMask that a box of `halfExtents` touches while it moves
  // from `from` to `to` keeping `rotation`: one hit per shape, at the distance moved when it
  // first touches (0 for a shape it already overlaps at `from`), nearest first, ties by id. Into
  // `out` (cleared first), for callers that keep a buffer: a swept object that is no body.
  void sweepBox(const glm::vec3& halfExtents, const glm::quat& rotation, const glm::vec3& from, const glm::vec3& to,
                uint32_t layerMask, std::vector<RayHit>& out) const;

  // Counts for benchmarks and tests.
  int overlappingPairCount() const;  // broadphase pairs that reached the narrow phase
  int bodyCount() const;
  int shapeCount() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::physics
