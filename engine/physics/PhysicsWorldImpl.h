#pragma once
// Private to engine/physics: the records behind PhysicsWorld's ids and the state of one world,
// shared by the files that implement it, one concept each: PhysicsWorld.cpp (the public calls and
// the step), PhysicsRecords.cpp (body and shape records and their library objects),
// PairFilter.cpp (which objects may meet), BroadphaseBounds.cpp (bounds kept with room, and the
// broadphase's list of solid objects),
// TriggerPairs.cpp (trigger overlaps and the step's pair events), Parking.cpp (pooled objects out
// of play), PhysicsQueries.cpp (sphere overlaps, rays and swept boxes).
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/GroundMovers.h"
#include "engine/physics/LibraryAllocations.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine::physics {


// Solid shapes count as touching up to this gap (world units), so a body resting on the ground
// does not flicker between begin and end while the solver settles it. Triggers need a real overlap.
constexpr float kContactSlop = 0.01f;
// Boxes keep the library's usual collision margin unless they are thinner than twice that.
constexpr float kBoxMargin = 0.04f;
// Contact solver passes per step. The battle has bodies on flat ground and no stacks to keep
// upright; half the library's usual ten settles them as well and costs half as much.
constexpr int kSolverIterations = 5;
// Pairs the step's buffers hold before they first grow.
constexpr size_t kReservedPairs = 1024;
// Dynamic bodies never get a mass below this (kilograms): zero mass means static to the library.
constexpr float kMinMass = 1e-4f;

enum ObjectKind : int { kBodyObject = 1, kShapeObject = 2 };

// Parked library objects wait far below the arena, each on a spot of its own so that they never
// overlap one another in the broadphase (world units; a spot holds volumes up to ~400 across).
constexpr float kParkingDepth = -100000.0f;
constexpr float kParkingSpacing = 1000.0f;
constexpr uint32_t kParkingRow = 64;  // spots per row; rows repeat after kParkingRow rows
constexpr uint32_t kNoSlot = ~0u;

inline btVector3 toBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat toGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
inline btTransform toBt(const Pose& p) { return btTransform(toBt(glm::normalize(p.rotation)), toBt(p.position)); }
inline Pose toPose(const btTransform& t) { return {toGlm(t.getOrigin()), toGlm(t.getRotation())}; }
inline Pose compose(const Pose& parent, const Pose& local) {
  return {parent.position + parent.rotation * local.position, glm::normalize(parent.rotation * local.rotation)};
}
inline uint64_t pairKey(ShapeId a, ShapeId b) { return (uint64_t(std::min(a, b)) << 32) | std::max(a, b); }
inline ShapeId keyLow(uint64_t key) { return ShapeId(key >> 32); }
inline ShapeId keyHigh(uint64_t key) { return ShapeId(key & 0xffffffffu); }

struct BodyRec;

struct ShapeRec {
  ShapeId id = 0;
  ShapeDesc desc;
  BodyId body = 0;
  BodyRec* bodyRec = nullptr;  // the record of `body`, kept with it (the pair filter reads it often)
  bool parked = false;
  uint32_t parkingSlot = kNoSlot;
  Pose pose;  // relative to the body, or the world pose when static
  std::unique_ptr<btCollisionShape> shape;
  std::vector<btScalar> meshVertices;
  std::vector<int> meshIndices;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::unique_ptr<btCollisionObject> object;  // static shapes and triggers; solids on bodies live in the compound
  bool inWorld = false;
  const LayerMatrix* layers = nullptr;  // the owning world's matrix, for the compound child filter
  PhysicsWorld::Impl* owner = nullptr;  // the world, for the trigger overlap test
};

struct BodyRec {
  BodyId id = 0;
  BodyDesc desc;
  std::vector<ShapeId> shapes;  // attached, in attach order
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btSphereShape> placeholder;  // stands in while the body has no solid shape
  std::unique_ptr<btRigidBody> rb;
  std::optional<glm::vec3> movePosition;
  std::optional<glm::quat> moveRotation;
  bool moveQueued = false;  // listed in the world's bodies with moves for the next step
  std::vector<ShapeRec*> triggers;  // its trigger shapes, while the world's trigger list is fresh
  uint32_t solidLayers = 0;  // bit per layer of the solid children
  uint32_t solidRows = 0;    // layers that at least one solid child meets
  bool inWorld = false;
  bool parked = false;
  bool checkChildren = false;  // unparked: its compound may still hold a parked solid shape
  // The body transform its trigger objects were last placed from; a body that has not moved
  // since (most of them, at rest) needs no placing. Cleared whenever its shapes change.
  btTransform triggersPlacedAt;
  bool triggersPlaced = false;
  uint32_t parkingSlot = kNoSlot;
  // A ground mover (desc.groundMover) that stands on the ground: kinematic to the library and
  // moved by GroundMovers at the height groundY by its horizontal velocity `walk` (x, z).
  bool landed = false;
  glm::vec2 walk{0.0f};
  float groundY = 0.0f;
  // Standing still where GroundMovers last found it clear of every solid; cleared by anything that
  // moves it.
  bool moverSettled = false;
  // What the library is told: kinematic by its settings, or as a landed mover.
  bool kinematicInLibrary() const { return desc.isKinematic || landed; }
};

struct ActivePair {
  uint64_t key = 0;
  bool trigger = false;
  float distance = 0.0f;
  glm::vec3 point{0.0f};
  glm::vec3 normalOnA{0.0f};
};

// What the pair filter needs to know about one collision object.
struct ObjectInfo {
  BodyId owner = 0;       // the body it belongs to, 0 when static
  bool trigger = false;
  bool dynamic = false;   // belongs to a non-kinematic body
  bool parked = false;    // takes part in nothing
  uint32_t layers = 0;    // its layer bits
  uint32_t rows = 0;      // the layers it meets
};

// Triggers only need to know whether they overlap, not how deep or where: a distance test of the
// two convex cores (no penetration depth, no contact manifold) answers that at a fraction of the
// cost, which matters for the large turret ranges that sit over robots all match long. Concave
// shapes (the ground mesh) take the library's usual path and are read from its manifolds.
void triggerNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

// Moving objects hand the broadphase bounds with this much room on every side (world units):
// while an object stays inside the room its broadphase entry stands, so the broadphase searches
// its tree for new partners once every several steps instead of every step (a turret range of
// radius 30 follows its robot all match long). The room only adds candidate pairs; every pair is
// still tested exactly by the narrow phase and the trigger test.
constexpr float kBoundsRoom = 1.0f;

// Gives the broadphase an object's bounds with `room` on every side, unless the bounds it holds
// already contain the exact ones: a bigger entry only adds candidate pairs, which the narrow
// phase and the trigger test then decide exactly.
void placeBounds(btCollisionWorld& world, btCollisionObject& object, float room);

// The library's dynamics world with the bound keeping and the kinematic pass of
// BroadphaseBounds.cpp.
struct SteppedWorld : btDiscreteDynamicsWorld {
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void updateAabbs() override;
  // A kinematic body that was not moved since the last step keeps a zero velocity: the library's
  // pass would compute exactly that for each of the many resting ones. Landed ground movers are
  // given theirs by their move.
  void saveKinematicState(btScalar timeStep) override;
};

// The library's broadphase, keeping beside its trees a flat list of its solid objects (all but
// triggers) with their tree volumes as last set. The swept boxes of bullets look through that list
// for the objects a library search would visit, instead of searching the trees, where the large
// trigger volumes (turret ranges, the zone) lie across every way a bullet flies.
struct SolidListingBroadphase : btDbvtBroadphase {
  struct Solid {
    // Never smaller than the object's tree volume: the tree changes a volume only when it is set,
    // or shrinks it to the object's bounds when the object settles into the tree of resting ones.
    btDbvtVolume volume;
    btCollisionObject* object = nullptr;
  };
  std::vector<Solid> solids;  // an object's index in it is its user index 3

  SolidListingBroadphase();
  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                 int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
};

struct PhysicsWorld::Impl {
  // First member: the library's allocations are routed before any of them is made.
  struct Routed {
    Routed() { routeLibraryAllocations(); }
  } routed;
  struct PairFilter : btOverlapFilterCallback {
    Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
      auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
      return impl->pairAllowed(impl->describe(o0), impl->describe(o1));
    }
  };

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  SolidListingBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  SteppedWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;

  LayerMatrix layers;
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  std::map<BodyId, std::unique_ptr<BodyRec>> bodies;    // ordered: iteration follows creation
  std::map<ShapeId, std::unique_ptr<ShapeRec>> shapes;
  uint32_t nextBody = 1;
  uint32_t nextShape = 1;

  // Trigger overlaps found by the near callback this step; then the step's contacts join them.
  std::vector<ActivePair> found;
  std::vector<ActivePair> active;       // pairs of the last step, sorted by key
  std::vector<PairEvent> pendingEnds;   // pairs ended by removals since the last step
  std::vector<PairEvent> events;
  std::vector<ActivePair> current;      // this step's pairs, sorted by key (kept for its capacity)
  struct SortKey {
    uint64_t key;
    float distance;
    uint32_t index;  // into `found`
  };
  std::vector<SortKey> order;
  std::vector<BodyId> unparkedBodies;   // bodies unparked since the last step, to check their compounds
  std::vector<BodyRec*> movedBodies;    // bodies with a move for the next step
  // The bodies that carry trigger shapes (their objects follow the body every step); made again
  // after any change of which shapes sit on which body.
  std::vector<BodyRec*> triggerBodies;
  bool triggerBodiesStale = true;
  uint32_t nextParkingSlot = 0;
  mutable bool aabbsStale = false;
  GroundMovers movers;

  Impl();
  ~Impl();

  BodyRec* body(BodyId id) const {
    auto it = bodies.find(id);
    return it == bodies.end() ? nullptr : it->second.get();
  }
  ShapeRec* shape(ShapeId id) const {
    auto it = shapes.find(id);
    return it == shapes.end() ? nullptr : it->second.get();
  }

  // ---- filtering (PairFilter.cpp) ----------------------------------------------------------

  ObjectInfo describe(const btCollisionObject* object) const;
  bool pairAllowed(const ObjectInfo& a, const ObjectInfo& b) const;
  bool isTriggerObject(const btCollisionObject* object) const;
  // The shape behind a collision object; `childIndex` picks the child of a body's compound.
  ShapeId shapeOf(const btCollisionObject* object, int childIndex) const;
  // The shape a query's contact touched on `other`: compound children arrive with their own shape
  // (its user index), meshes as single triangles (found through the object and child index).
  ShapeId contactShape(const btCollisionObjectWrapper& other, int childIndex) const {
    const int shapeIndex = other.getCollisionShape()->getUserIndex();
    return shapeIndex > 0 && shape(ShapeId(shapeIndex)) ? ShapeId(shapeIndex) : shapeOf(other.getCollisionObject(), childIndex);
  }
  // The same as shapeOf, straight to the record (no lookup by id): the pair collection asks this
  // for every contact point of every step.
  const ShapeRec* shapeRecOf(const btCollisionObject* object, int childIndex) const;
  bool queryAcceptsObject(const btCollisionObject* object, uint32_t mask, bool triggers) const;

  static bool shapeParked(const ShapeRec& s) { return s.parked || (s.bodyRec != nullptr && s.bodyRec->parked); }

  static bool queryAcceptsShape(const ShapeRec* s, uint32_t mask, bool triggers) {
    if (s == nullptr || shapeParked(*s)) return false;
    if (s->desc.isTrigger && !triggers) return false;
    return ((1u << s->desc.layer) & mask) != 0;
  }

  // ---- shapes and bodies (PhysicsRecords.cpp) ----------------------------------------------

  bool needsOwnObject(const ShapeRec& s) const { return s.desc.isTrigger || s.body == 0; }
  void buildGeometry(ShapeRec& s);
  void removeShapeObject(ShapeRec& s);
  Pose shapeWorldPose(const ShapeRec& s) const;
  // Puts the shape's own collision object (static shapes and triggers) into the world as its
  // current settings say; solids on a body are handled by rebuildBody.
  void refreshShapeObject(ShapeRec& s);
  // After a solid child joined or left the compound in place: the body's layers, its collision
  // shape (the placeholder while it has no solid child), mass properties and pairs.
  void childrenChanged(BodyRec& b);
  void removeChild(BodyRec& b, const ShapeRec& s);
  void addChild(BodyRec& b, const ShapeRec& s);
  bool compoundHolds(const BodyRec& b, const ShapeRec& s) const;
  void removeBody(BodyRec& b);
  void applyGravity(BodyRec& b);
  void applyFactors(BodyRec& b);
  // Rebuilds the compound from the solid shapes and puts the body back into the world. Removing
  // and adding again drops the library's cached pairs, which is what a changed shape needs; our
  // own pair list survives, so overlaps that still hold carry on as "stay".
  void rebuildBody(BodyRec& b);
  // Mass, inertia, flags, activation, damping, locks and gravity as the body's settings say.
  void configureBody(BodyRec& b);
  void queueMove(BodyRec& b);
  // Lands a ground mover (kinematic to the library from now on) or lets it fall with `velocity`
  // (GroundMovers.cpp).
  void setLanded(BodyRec& b, bool landed, const glm::vec3& velocity);
  // Joins or leaves the movers as the body's settings say.
  void syncMover(BodyRec& b);
  // Tell the movers when a solid they keep out of may have come, gone or moved.
  void solidMayChange(const ShapeRec& s) {
    if (!s.desc.isTrigger) movers.shapeChanged(s.id);
  }
  void solidsMayChange(const BodyRec& b) {
    for (ShapeId id : b.shapes) movers.shapeChanged(id);
  }
  // Gives a record a fresh id, as a newly created one would get. Map nodes are moved, not made.
  ShapeId rekeyShape(ShapeRec& s);
  BodyId rekeyBody(BodyRec& b);

  // ---- parking (Parking.cpp) ---------------------------------------------------------------

  btTransform parkingSpot(uint32_t& slot);
  // Takes a library object out of play without removing it from the world (removing and adding
  // again would allocate its broadphase proxy anew): it moves to its parking spot, stops being
  // simulated and loses its cached pairs; the pair filter and the queries skip it from now on.
  void hide(btCollisionObject& o, uint32_t& slot);
  // Puts a shape's own object (trigger or static shape) back where its settings say.
  void showShapeObject(ShapeRec& s);
  // Drops the object's cached pairs and has the broadphase look for them afresh: moving its proxy
  // away and back is the library's way to re-pair an object in place (removing and adding it
  // again would allocate a new proxy). Needed when what the pair filter says about it changed.
  void repair(btCollisionObject& o);

  // ---- trigger bodies and pairs (TriggerPairs.cpp) -----------------------------------------

  void refreshTriggerBodies();
  void syncTriggers(BodyRec& b);
  void syncAllTriggers();
  void endPairsOf(ShapeId id);
  // This step's pairs into `current`, one per pair, sorted by key.
  void collectPairs();
  void diff();

  // ---- broadphase bounds (BroadphaseBounds.cpp) ---------------------------------------------

  void refreshAabbs() const;
};

}  // namespace engine::physics
