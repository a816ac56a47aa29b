#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <map>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "engine/physics/LibraryAllocations.h"

namespace engine::physics {

namespace {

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

btVector3 toBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion toBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::quat toGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
btTransform toBt(const Pose& p) { return btTransform(toBt(glm::normalize(p.rotation)), toBt(p.position)); }
Pose toPose(const btTransform& t) { return {toGlm(t.getOrigin()), toGlm(t.getRotation())}; }
Pose compose(const Pose& parent, const Pose& local) {
  return {parent.position + parent.rotation * local.position, glm::normalize(parent.rotation * local.rotation)};
}
uint64_t pairKey(ShapeId a, ShapeId b) { return (uint64_t(std::min(a, b)) << 32) | std::max(a, b); }
ShapeId keyLow(uint64_t key) { return ShapeId(key >> 32); }
ShapeId keyHigh(uint64_t key) { return ShapeId(key & 0xffffffffu); }

}  // namespace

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

namespace {

// Compound children are filtered one by one, so a body made of shapes on several layers only
// touches with the children whose layers meet. The library offers this as one process-wide hook;
// it reads our shape records through the shapes' user pointers, so it serves every world.
bool childPairAllowed(const btCollisionShape* a, const btCollisionShape* b) {
  auto* ra = static_cast<const ShapeRec*>(a->getUserPointer());
  auto* rb = static_cast<const ShapeRec*>(b->getUserPointer());
  if (ra == nullptr || rb == nullptr || ra->layers == nullptr) return true;
  return ra->layers->collides(ra->desc.layer, rb->desc.layer);
}

struct ChildFilterInstaller {
  ChildFilterInstaller() { gCompoundChildShapePairCallback = childPairAllowed; }
};

}  // namespace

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
void placeBounds(btCollisionWorld& world, btCollisionObject& object, float room) {
  btBroadphaseProxy* proxy = object.getBroadphaseHandle();
  if (proxy == nullptr) return;
  // The exact bounds, as the library computes them (swept over the step for dynamic bodies).
  const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  btVector3 low;
  btVector3 high;
  object.getCollisionShape()->getAabb(object.getWorldTransform(), low, high);
  low -= threshold;
  high += threshold;
  if (world.getDispatchInfo().m_useContinuous && object.getInternalType() == btCollisionObject::CO_RIGID_BODY &&
      !object.isStaticOrKinematicObject()) {
    btVector3 sweptLow;
    btVector3 sweptHigh;
    object.getCollisionShape()->getAabb(object.getInterpolationWorldTransform(), sweptLow, sweptHigh);
    low.setMin(sweptLow - threshold);
    high.setMax(sweptHigh + threshold);
  }
  const btVector3& kept0 = proxy->m_aabbMin;
  const btVector3& kept1 = proxy->m_aabbMax;
  if (kept0.x() <= low.x() && kept0.y() <= low.y() && kept0.z() <= low.z() && high.x() <= kept1.x() &&
      high.y() <= kept1.y() && high.z() <= kept1.z()) {
    return;
  }
  if ((high - low).length2() >= btScalar(1e12)) {
    world.updateSingleAabb(&object);  // runaway bounds: the library's own handling takes the object out
    return;
  }
  const btVector3 margin(room, room, room);
  world.getBroadphase()->setAabb(proxy, low - margin, high + margin, world.getDispatcher());
}

// Static shapes never move on their own: their bounds are set where they are placed (added,
// moved, parked, shown) and the step leaves them alone. The library would otherwise recompute
// every static bound each step and, worse, keep each of them in the broadphase's moving set,
// where it is tested against all the others again every step. Parked objects wait where they
// were put. Everything else keeps its broadphase bounds while its exact bounds stay inside them.
struct SteppedWorld : btDiscreteDynamicsWorld {
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void updateAabbs() override {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
      btCollisionObject* object = m_collisionObjects[i];
      if (object->isStaticObject() || object->getActivationState() == DISABLE_SIMULATION) continue;
      placeBounds(*this, *object, kBoundsRoom);
    }
  }
  // A kinematic body that was not moved since the last step keeps a zero velocity: the library's
  // pass would compute exactly that for each of the many resting ones.
  void saveKinematicState(btScalar timeStep) override {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {  // bodies may turn kinematic after joining
      btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
      if (body == nullptr || body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject()) continue;
      if (body->getMotionState() == nullptr && body->getLinearVelocity().isZero() &&
          body->getAngularVelocity().isZero() && body->getInterpolationLinearVelocity().isZero() &&
          body->getInterpolationAngularVelocity().isZero() &&
          body->getWorldTransform() == body->getInterpolationWorldTransform()) {
        continue;
      }
      body->saveKinematicState(timeStep);
    }
  }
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
  btDbvtBroadphase broadphase;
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

  Impl() {
    static ChildFilterInstaller installer;
    filter.impl = this;
    world.getPairCache()->setOverlapFilterCallback(&filter);
    dispatcher.setNearCallback(triggerNearCallback);
    world.setGravity(toBt(gravity));
    world.getSolverInfo().m_numIterations = kSolverIterations;
    // The step's pair buffers start large enough for a full battle (~800 pairs), so a match never
    // grows them in play: a new maximum of pairs in mid-match would otherwise touch the heap.
    for (auto* pairs : {&found, &active, &current}) pairs->reserve(kReservedPairs);
    order.reserve(kReservedPairs);
    events.reserve(kReservedPairs);
  }

  ~Impl() {
    for (auto& [id, s] : shapes) removeShapeObject(*s);
    for (auto& [id, b] : bodies) removeBody(*b);
  }

  BodyRec* body(BodyId id) const {
    auto it = bodies.find(id);
    return it == bodies.end() ? nullptr : it->second.get();
  }
  ShapeRec* shape(ShapeId id) const {
    auto it = shapes.find(id);
    return it == shapes.end() ? nullptr : it->second.get();
  }

  // ---- filtering -------------------------------------------------------------------------

  ObjectInfo describe(const btCollisionObject* object) const {
    ObjectInfo info;
    if (object->getUserIndex2() == kBodyObject) {
      auto* b = static_cast<const BodyRec*>(object->getUserPointer());
      info.owner = b->id;
      info.dynamic = !b->desc.isKinematic;
      info.parked = b->parked;
      info.layers = b->solidLayers;
      info.rows = b->solidRows;
    } else if (object->getUserIndex2() == kShapeObject) {
      auto* s = static_cast<const ShapeRec*>(object->getUserPointer());
      info.owner = s->body;
      info.trigger = s->desc.isTrigger;
      info.parked = s->parked;
      if (const BodyRec* b = s->bodyRec) {
        info.dynamic = !b->desc.isKinematic;
        info.parked = info.parked || b->parked;
      }
      info.layers = 1u << s->desc.layer;
      info.rows = layers.row(s->desc.layer);
    }
    return info;
  }

  bool pairAllowed(const ObjectInfo& a, const ObjectInfo& b) const {
    if (a.parked || b.parked) return false;
    if (a.owner != 0 && a.owner == b.owner) return false;  // a body's own shapes never meet
    if (a.owner == 0 && b.owner == 0) return false;        // static against static
    // Two solids that are static or kinematic have nothing to say to each other.
    if (!a.trigger && !b.trigger && !a.dynamic && !b.dynamic) return false;
    return (a.rows & b.layers) != 0;
  }

  bool isTriggerObject(const btCollisionObject* object) const {
    return object->getUserIndex2() == kShapeObject &&
           static_cast<const ShapeRec*>(object->getUserPointer())->desc.isTrigger;
  }

  // The shape behind a collision object; `childIndex` picks the child of a body's compound.
  ShapeId shapeOf(const btCollisionObject* object, int childIndex) const {
    if (object->getUserIndex2() == kShapeObject) return static_cast<const ShapeRec*>(object->getUserPointer())->id;
    if (object->getUserIndex2() != kBodyObject) return 0;
    auto* b = static_cast<const BodyRec*>(object->getUserPointer());
    if (b->compound == nullptr || b->compound->getNumChildShapes() == 0) return 0;
    if (childIndex < 0 || childIndex >= b->compound->getNumChildShapes()) childIndex = 0;
    return ShapeId(b->compound->getChildShape(childIndex)->getUserIndex());
  }

  // The same as shapeOf, straight to the record (no lookup by id): the pair collection asks this
  // for every contact point of every step.
  const ShapeRec* shapeRecOf(const btCollisionObject* object, int childIndex) const {
    if (object->getUserIndex2() == kShapeObject) return static_cast<const ShapeRec*>(object->getUserPointer());
    if (object->getUserIndex2() != kBodyObject) return nullptr;
    auto* b = static_cast<const BodyRec*>(object->getUserPointer());
    if (b->compound == nullptr || b->compound->getNumChildShapes() == 0) return nullptr;
    if (childIndex < 0 || childIndex >= b->compound->getNumChildShapes()) childIndex = 0;
    return static_cast<const ShapeRec*>(b->compound->getChildShape(childIndex)->getUserPointer());
  }

  bool queryAcceptsObject(const btCollisionObject* object, uint32_t mask, bool triggers) const {
    if (object->getUserIndex2() == kBodyObject) {
      auto* b = static_cast<const BodyRec*>(object->getUserPointer());
      return !b->parked && (b->solidLayers & mask) != 0;
    }
    if (object->getUserIndex2() != kShapeObject) return false;
    return queryAcceptsShape(static_cast<const ShapeRec*>(object->getUserPointer()), mask, triggers);
  }

  static bool shapeParked(const ShapeRec& s) { return s.parked || (s.bodyRec != nullptr && s.bodyRec->parked); }

  static bool queryAcceptsShape(const ShapeRec* s, uint32_t mask, bool triggers) {
    if (s == nullptr || shapeParked(*s)) return false;
    if (s->desc.isTrigger && !triggers) return false;
    return ((1u << s->desc.layer) & mask) != 0;
  }

  // ---- shapes ----------------------------------------------------------------------------

  bool needsOwnObject(const ShapeRec& s) const { return s.desc.isTrigger || s.body == 0; }

  void buildGeometry(ShapeRec& s) {
    const ShapeDesc& d = s.desc;
    std::unique_ptr<btCollisionShape> built;
    switch (d.type) {
      case ShapeType::box: {
        glm::vec3 he = glm::max(d.halfExtents, glm::vec3(0.0f));
        auto box = std::make_unique<btBoxShape>(toBt(he));
        box->setMargin(std::min(kBoxMargin, 0.5f * std::min({he.x, he.y, he.z})));
        built = std::move(box);
        break;
      }
      case ShapeType::sphere:
        built = std::make_unique<btSphereShape>(std::max(d.radius, 0.0f));
        break;
      case ShapeType::capsule: {
        const float radius = std::max(d.radius, 0.0f);
        const float cylinder = std::max(d.height - 2.0f * radius, 0.0f);
        if (d.axis == 0) {
          built = std::make_unique<btCapsuleShapeX>(radius, cylinder);
        } else if (d.axis == 2) {
          built = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
        } else {
          built = std::make_unique<btCapsuleShape>(radius, cylinder);
        }
        break;
      }
      case ShapeType::mesh: {
        s.meshArray.reset();
        s.meshVertices.clear();
        s.meshIndices.clear();
        const size_t triangles = d.indices.size() / 3;
        bool valid = triangles > 0 && !d.vertices.empty();
        for (uint32_t index : d.indices) valid = valid && index < d.vertices.size();
        if (!valid) break;  // no geometry: the shape exists but collides with nothing
        for (const glm::vec3& v : d.vertices) {
          s.meshVertices.insert(s.meshVertices.end(), {v.x, v.y, v.z});
        }
        s.meshIndices.assign(d.indices.begin(), d.indices.begin() + triangles * 3);
        s.meshArray = std::make_unique<btTriangleIndexVertexArray>(
            int(triangles), s.meshIndices.data(), int(3 * sizeof(int)), int(d.vertices.size()),
            s.meshVertices.data(), int(3 * sizeof(btScalar)));
        built = std::make_unique<btBvhTriangleMeshShape>(s.meshArray.get(), true);
        break;
      }
    }
    if (built) {
      built->setUserIndex(int(s.id));
      built->setUserPointer(&s);
    }
    s.shape = std::move(built);
  }

  void removeShapeObject(ShapeRec& s) {
    if (s.inWorld) world.removeCollisionObject(s.object.get());
    s.inWorld = false;
  }

  Pose shapeWorldPose(const ShapeRec& s) const {
    if (const BodyRec* b = s.bodyRec) return compose(toPose(b->rb->getWorldTransform()), s.pose);
    return s.pose;
  }

  // Puts the shape's own collision object (static shapes and triggers) into the world as its
  // current settings say; solids on a body are handled by rebuildBody.
  void refreshShapeObject(ShapeRec& s) {
    removeShapeObject(s);
    if (!needsOwnObject(s) || s.shape == nullptr) {
      s.object.reset();
      return;
    }
    if (!s.object) s.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *s.object;
    o.setCollisionShape(s.shape.get());
    o.setUserPointer(&s);
    o.setUserIndex(int(s.id));
    o.setUserIndex2(kShapeObject);
    int flags = o.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                          btCollisionObject::CF_NO_CONTACT_RESPONSE);
    flags |= s.body != 0 ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (s.desc.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    // Triggers stay awake so a resting body inside them keeps reporting "stay".
    o.forceActivationState(s.desc.isTrigger ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    o.setWorldTransform(toBt(shapeWorldPose(s)));
    world.addCollisionObject(&o);
    s.inWorld = true;
    aabbsStale = true;
    if (shapeParked(s)) hide(o, s.parkingSlot);
  }

  // ---- parking ---------------------------------------------------------------------------

  btTransform parkingSpot(uint32_t& slot) {
    if (slot == kNoSlot) slot = nextParkingSlot++;
    const uint32_t spot = slot % (kParkingRow * kParkingRow);
    const btVector3 at(kParkingDepth - kParkingSpacing * float(spot % kParkingRow), kParkingDepth,
                       kParkingDepth - kParkingSpacing * float(spot / kParkingRow));
    return btTransform(btQuaternion::getIdentity(), at);
  }

  // Takes a library object out of play without removing it from the world (removing and adding
  // again would allocate its broadphase proxy anew): it moves to its parking spot, stops being
  // simulated and loses its cached pairs; the pair filter and the queries skip it from now on.
  void hide(btCollisionObject& o, uint32_t& slot) {
    const btTransform spot = parkingSpot(slot);
    o.setWorldTransform(spot);
    o.setInterpolationWorldTransform(spot);
    if (auto* rb = btRigidBody::upcast(&o)) {
      rb->setLinearVelocity(btVector3(0, 0, 0));
      rb->setAngularVelocity(btVector3(0, 0, 0));
      rb->setInterpolationLinearVelocity(btVector3(0, 0, 0));
      rb->setInterpolationAngularVelocity(btVector3(0, 0, 0));
      rb->clearForces();
    }
    o.forceActivationState(DISABLE_SIMULATION);
    if (o.getBroadphaseHandle() != nullptr) {
      world.updateSingleAabb(&o);
      broadphase.getOverlappingPairCache()->removeOverlappingPairsContainingProxy(o.getBroadphaseHandle(),
                                                                                  &dispatcher);
    }
  }

  // Puts a shape's own object (trigger or static shape) back where its settings say.
  void showShapeObject(ShapeRec& s) {
    if (!s.inWorld || s.object == nullptr) return;
    btCollisionObject& o = *s.object;
    const btTransform t = toBt(shapeWorldPose(s));
    o.setWorldTransform(t);
    o.setInterpolationWorldTransform(t);
    o.forceActivationState(s.desc.isTrigger ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    world.updateSingleAabb(&o);
    aabbsStale = true;
  }

  // Drops the object's cached pairs and has the broadphase look for them afresh: moving its proxy
  // away and back is the library's way to re-pair an object in place (removing and adding it
  // again would allocate a new proxy). Needed when what the pair filter says about it changed.
  void repair(btCollisionObject& o) {
    btBroadphaseProxy* proxy = o.getBroadphaseHandle();
    if (proxy == nullptr) return;
    broadphase.getOverlappingPairCache()->removeOverlappingPairsContainingProxy(proxy, &dispatcher);
    const btVector3 away(-kParkingDepth, -kParkingDepth, -kParkingDepth);
    broadphase.setAabb(proxy, away, away + btVector3(1, 1, 1), &dispatcher);
    world.updateSingleAabb(&o);
    aabbsStale = true;
  }

  // After a solid child joined or left the compound in place: the body's layers, its collision
  // shape (the placeholder while it has no solid child), mass properties and pairs.
  void childrenChanged(BodyRec& b) {
    b.solidLayers = 0;
    b.solidRows = 0;
    for (int i = 0; i < b.compound->getNumChildShapes(); ++i) {
      auto* child = static_cast<const ShapeRec*>(b.compound->getChildShape(i)->getUserPointer());
      b.solidLayers |= 1u << child->desc.layer;
      b.solidRows |= layers.row(child->desc.layer);
    }
    b.compound->recalculateLocalAabb();
    btCollisionShape* used = b.compound->getNumChildShapes() > 0 ? static_cast<btCollisionShape*>(b.compound.get())
                                                                : b.placeholder.get();
    const btVector3 linear = b.rb->getLinearVelocity();
    const btVector3 angular = b.rb->getAngularVelocity();
    b.rb->setCollisionShape(used);
    configureBody(b);
    if (!b.desc.isKinematic) {
      b.rb->setLinearVelocity(linear);
      b.rb->setAngularVelocity(angular);
    }
    if (b.parked) return;  // its pairs were dropped when it was parked
    repair(*b.rb);
  }

  void removeChild(BodyRec& b, const ShapeRec& s) {
    if (b.compound == nullptr || !compoundHolds(b, s)) return;
    b.compound->removeChildShape(s.shape.get());
    childrenChanged(b);
  }

  void addChild(BodyRec& b, const ShapeRec& s) {
    if (b.compound == nullptr || s.shape == nullptr || compoundHolds(b, s)) return;
    b.compound->addChildShape(toBt(s.pose), s.shape.get());
    childrenChanged(b);
  }

  bool compoundHolds(const BodyRec& b, const ShapeRec& s) const {
    if (b.compound == nullptr) return false;
    for (int i = 0; i < b.compound->getNumChildShapes(); ++i) {
      if (b.compound->getChildShape(i) == s.shape.get()) return true;
    }
    return false;
  }

  // ---- bodies ----------------------------------------------------------------------------

  void removeBody(BodyRec& b) {
    if (b.inWorld) world.removeRigidBody(b.rb.get());
    b.inWorld = false;
  }

  void applyGravity(BodyRec& b) {
    b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.rb->setGravity(b.desc.useGravity && !b.desc.isKinematic ? toBt(gravity) : btVector3(0, 0, 0));
  }

  void applyFactors(BodyRec& b) {
    const glm::bvec3& p = b.desc.freezePosition;
    const glm::bvec3& r = b.desc.freezeRotation;
    b.rb->setLinearFactor(btVector3(p.x ? 0 : 1, p.y ? 0 : 1, p.z ? 0 : 1));
    b.rb->setAngularFactor(btVector3(r.x ? 0 : 1, r.y ? 0 : 1, r.z ? 0 : 1));
  }

  // Rebuilds the compound from the solid shapes and puts the body back into the world. Removing
  // and adding again drops the library's cached pairs, which is what a changed shape needs; our
  // own pair list survives, so overlaps that still hold carry on as "stay".
  void rebuildBody(BodyRec& b) {
    btTransform transform = b.rb ? b.rb->getWorldTransform() : toBt(b.desc.pose);
    btVector3 linear = b.rb ? b.rb->getLinearVelocity() : btVector3(0, 0, 0);
    btVector3 angular = b.rb ? b.rb->getAngularVelocity() : btVector3(0, 0, 0);
    removeBody(b);
    b.triggersPlaced = false;

    auto compound = std::make_unique<btCompoundShape>(true, int(b.shapes.size()));
    b.solidLayers = 0;
    b.solidRows = 0;
    for (ShapeId id : b.shapes) {
      ShapeRec* s = shape(id);
      if (s == nullptr || s->desc.isTrigger || s->shape == nullptr || s->parked) continue;
      compound->addChildShape(toBt(s->pose), s->shape.get());
      b.solidLayers |= 1u << s->desc.layer;
      b.solidRows |= layers.row(s->desc.layer);
    }
    if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.05f);
    btCollisionShape* used = compound->getNumChildShapes() > 0 ? static_cast<btCollisionShape*>(compound.get())
                                                             : b.placeholder.get();
    if (!b.rb) {
      btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, used, btVector3(1, 1, 1));
      b.rb = std::make_unique<btRigidBody>(info);
      b.rb->setUserPointer(&b);
      b.rb->setUserIndex(int(b.id));
      b.rb->setUserIndex2(kBodyObject);
    }
    b.rb->setCollisionShape(used);
    b.compound = std::move(compound);  // the old compound goes only after the body let go of it
    b.rb->setWorldTransform(transform);
    b.rb->setInterpolationWorldTransform(transform);
    configureBody(b);
    world.addRigidBody(b.rb.get());
    b.inWorld = true;
    if (!b.desc.isKinematic) {
      b.rb->setLinearVelocity(linear);
      b.rb->setAngularVelocity(angular);
    }
    aabbsStale = true;
    if (b.parked) hide(*b.rb, b.parkingSlot);
  }

  // Mass, inertia, flags, activation, damping, locks and gravity as the body's settings say.
  void configureBody(BodyRec& b) {
    const btCollisionShape* used = b.rb->getCollisionShape();
    int flags = b.rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.desc.isKinematic) {
      b.rb->setMassProps(0.0f, btVector3(0, 0, 0));
      b.rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      b.rb->forceActivationState(DISABLE_DEACTIVATION);
    } else {
      const float mass = std::max(b.desc.mass, kMinMass);
      btVector3 inertia(0, 0, 0);
      used->calculateLocalInertia(mass, inertia);
      b.rb->setCollisionFlags(flags);
      b.rb->setMassProps(mass, inertia);
      b.rb->forceActivationState(ACTIVE_TAG);
      b.rb->setDeactivationTime(0);
    }
    b.rb->updateInertiaTensor();
    b.rb->setDamping(b.desc.linearDamping, b.desc.angularDamping);
    applyFactors(b);
    applyGravity(b);
  }

  void queueMove(BodyRec& b) {
    if (b.moveQueued) return;
    b.moveQueued = true;
    movedBodies.push_back(&b);
  }

  void refreshTriggerBodies() {
    if (!triggerBodiesStale) return;
    triggerBodiesStale = false;
    triggerBodies.clear();
    for (auto& [id, b] : bodies) {
      b->triggers.clear();
      for (ShapeId sid : b->shapes) {
        ShapeRec* s = shape(sid);
        if (s != nullptr && s->desc.isTrigger) b->triggers.push_back(s);
      }
      if (!b->triggers.empty()) triggerBodies.push_back(b.get());
    }
  }

  void syncTriggers(BodyRec& b) {
    refreshTriggerBodies();
    if (b.parked) return;  // its shapes wait at their parking spots
    const btTransform bodyTransform = b.rb->getWorldTransform();
    if (b.triggersPlaced && bodyTransform == b.triggersPlacedAt) return;
    b.triggersPlacedAt = bodyTransform;
    b.triggersPlaced = true;
    for (ShapeRec* s : b.triggers) {
      if (s->inWorld && !s->parked) s->object->setWorldTransform(bodyTransform * toBt(s->pose));
    }
  }

  void syncAllTriggers() {
    refreshTriggerBodies();
    for (BodyRec* b : triggerBodies) syncTriggers(*b);
  }

  // Gives a record a fresh id, as a newly created one would get. Map nodes are moved, not made.
  ShapeId rekeyShape(ShapeRec& s) {
    auto node = shapes.extract(s.id);
    const ShapeId old = s.id;
    s.id = nextShape++;
    node.key() = s.id;
    shapes.insert(std::move(node));
    if (s.shape) s.shape->setUserIndex(int(s.id));
    if (s.object) s.object->setUserIndex(int(s.id));
    if (s.bodyRec != nullptr) std::replace(s.bodyRec->shapes.begin(), s.bodyRec->shapes.end(), old, s.id);
    return s.id;
  }

  BodyId rekeyBody(BodyRec& b) {
    auto node = bodies.extract(b.id);
    b.id = nextBody++;
    node.key() = b.id;
    bodies.insert(std::move(node));
    b.rb->setUserIndex(int(b.id));
    for (ShapeId id : b.shapes) {
      if (ShapeRec* s = shape(id)) s->body = b.id;
    }
    return b.id;
  }

  // ---- pairs -----------------------------------------------------------------------------

  void endPairsOf(ShapeId id) {
    std::erase_if(active, [&](const ActivePair& p) {
      if (keyLow(p.key) != id && keyHigh(p.key) != id) return false;
      pendingEnds.push_back({Phase::end, p.trigger, keyLow(p.key), keyHigh(p.key), p.point, p.normalOnA});
      return true;
    });
  }

  // This step's pairs into `current`, one per pair, sorted by key.
  void collectPairs() {
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      if (m->getNumContacts() == 0) continue;
      const btCollisionObject* o0 = m->getBody0();
      const btCollisionObject* o1 = m->getBody1();
      const bool trigger = isTriggerObject(o0) || isTriggerObject(o1);
      for (int c = 0; c < m->getNumContacts(); ++c) {
        const btManifoldPoint& pt = m->getContactPoint(c);
        const float distance = pt.getDistance();
        if (distance > (trigger ? 0.0f : kContactSlop)) continue;
        const ShapeRec* r0 = shapeRecOf(o0, pt.m_index0);
        const ShapeRec* r1 = shapeRecOf(o1, pt.m_index1);
        if (r0 == nullptr || r1 == nullptr || r0 == r1) continue;
        const ShapeId s0 = r0->id;
        const ShapeId s1 = r1->id;
        if (!layers.collides(r0->desc.layer, r1->desc.layer)) continue;
        ActivePair pair;
        pair.key = pairKey(s0, s1);
        pair.trigger = trigger;
        pair.distance = distance;
        pair.point = 0.5f * (toGlm(pt.getPositionWorldOnA()) + toGlm(pt.getPositionWorldOnB()));
        const glm::vec3 normalOn0 = toGlm(pt.m_normalWorldOnB);  // points from body 1 toward body 0
        pair.normalOnA = s0 < s1 ? normalOn0 : -normalOn0;
        found.push_back(pair);
      }
    }
    // One entry per pair: the deepest point stands for the pair. Sorting small keys and then
    // gathering moves far less memory than sorting the pairs themselves (hundreds every step).
    order.clear();
    for (uint32_t i = 0; i < found.size(); ++i) order.push_back({found[i].key, found[i].distance, i});
    std::sort(order.begin(), order.end(), [](const SortKey& a, const SortKey& b) {
      return a.key != b.key ? a.key < b.key : a.distance < b.distance;
    });
    current.clear();
    for (size_t i = 0; i < order.size(); ++i) {
      if (i > 0 && order[i].key == order[i - 1].key) continue;
      current.push_back(found[order[i].index]);
    }
  }

  void diff() {
    size_t i = 0;
    size_t j = 0;
    auto emit = [&](Phase phase, const ActivePair& p) {
      events.push_back({phase, p.trigger, keyLow(p.key), keyHigh(p.key), p.point, p.normalOnA});
    };
    while (i < active.size() || j < current.size()) {
      if (j == current.size() || (i < active.size() && active[i].key < current[j].key)) {
        emit(Phase::end, active[i++]);
      } else if (i == active.size() || current[j].key < active[i].key) {
        emit(Phase::begin, current[j++]);
      } else {
        emit(Phase::stay, current[j]);
        ++i;
        ++j;
      }
    }
    active.swap(current);  // the old list's storage is reused next step
  }

  void refreshAabbs() const {
    if (!aabbsStale) return;
    const_cast<SteppedWorld&>(world).updateAabbs();
    aabbsStale = false;
  }
};

namespace {

// The distance from a point to the core of a convex shape (the shape without its margin), in
// world units, for the cores that have a closed form: a point (sphere), a segment (capsule) and a
// box. Negative when there is none.
float coreDistance(const btVector3& point, const btConvexShape* shape, const btTransform& t) {
  switch (shape->getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: return (point - t.getOrigin()).length();
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto* capsule = static_cast<const btCapsuleShape*>(shape);
      const btVector3 local = t.invXform(point);
      btVector3 onAxis(0, 0, 0);
      const int up = capsule->getUpAxis();
      onAxis[up] = btClamped(local[up], -capsule->getHalfHeight(), capsule->getHalfHeight());
      return (local - onAxis).length();
    }
    case BOX_SHAPE_PROXYTYPE: {
      const auto* box = static_cast<const btBoxShape*>(shape);
      const btVector3 local = t.invXform(point);
      const btVector3& core = box->getImplicitShapeDimensions();  // half extents without the margin
      const btVector3 clamped(btClamped(local.x(), -core.x(), core.x()), btClamped(local.y(), -core.y(), core.y()),
                              btClamped(local.z(), -core.z(), core.z()));
      return (local - clamped).length();
    }
    default: return -1.0f;
  }
}

bool convexOverlap(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb) {
  // A sphere against a sphere, capsule or box: the core distance in closed form answers what the
  // general distance test below would, at a fraction of its cost (turret ranges are spheres).
  if (a->getShapeType() == SPHERE_SHAPE_PROXYTYPE || b->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    const bool aIsSphere = a->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
    const btConvexShape* sphere = aIsSphere ? a : b;
    const btConvexShape* other = aIsSphere ? b : a;
    const btTransform& ts = aIsSphere ? ta : tb;
    const btTransform& to = aIsSphere ? tb : ta;
    const float distance = coreDistance(ts.getOrigin(), other, to);
    if (distance >= 0.0f) return distance <= sphere->getMargin() + other->getMargin();
  }
  btGjkEpaSolver2::sResults result;
  if (!btGjkEpaSolver2::Distance(a, ta, b, tb, tb.getOrigin() - ta.getOrigin(), result)) {
    return result.status == btGjkEpaSolver2::sResults::Penetrating;
  }
  // The cores are apart; the margins (a sphere's whole radius, a box's rounding) may still meet.
  return result.distance <= a->getMargin() + b->getMargin();
}

}  // namespace

void triggerNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  auto triggerOf = [](const btCollisionObject* o) -> ShapeRec* {
    if (o->getUserIndex2() != kShapeObject) return nullptr;
    auto* s = static_cast<ShapeRec*>(o->getUserPointer());
    return s->desc.isTrigger && s->shape && s->shape->isConvex() ? s : nullptr;
  };
  ShapeRec* trigger = triggerOf(o0);
  const btCollisionObject* otherObject = o1;
  const btCollisionObject* triggerObject = o0;
  if (trigger == nullptr) {
    trigger = triggerOf(o1);
    otherObject = o0;
    triggerObject = o1;
  }
  if (trigger == nullptr) {
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    return;
  }
  if (!dispatcher.needsCollision(o0, o1)) return;
  PhysicsWorld::Impl& impl = *trigger->owner;
  const auto* triggerShape = static_cast<const btConvexShape*>(trigger->shape.get());
  const btTransform& triggerTransform = triggerObject->getWorldTransform();
  auto record = [&](const ShapeRec* other) {
    if (!impl.layers.collides(trigger->desc.layer, other->desc.layer)) return;
    ActivePair hit;
    hit.key = pairKey(trigger->id, other->id);
    hit.trigger = true;
    hit.point = 0.5f * (toGlm(triggerTransform.getOrigin()) + toGlm(otherObject->getWorldTransform().getOrigin()));
    impl.found.push_back(hit);
  };

  if (otherObject->getUserIndex2() == kBodyObject) {
    auto* body = static_cast<const BodyRec*>(otherObject->getUserPointer());
    if (body->compound == nullptr) return;
    const btCompoundShape& compound = *body->compound;
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
      const btCollisionShape* child = compound.getChildShape(i);
      auto* rec = static_cast<const ShapeRec*>(child->getUserPointer());
      if (rec == nullptr || !child->isConvex()) continue;
      const btTransform childTransform = otherObject->getWorldTransform() * compound.getChildTransform(i);
      if (convexOverlap(triggerShape, triggerTransform, static_cast<const btConvexShape*>(child), childTransform)) {
        record(rec);
      }
    }
    return;
  }
  auto* other = static_cast<const ShapeRec*>(otherObject->getUserPointer());
  if (other == nullptr || other->shape == nullptr) return;
  if (!other->shape->isConvex()) {
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);  // meshes: read from the manifold
    return;
  }
  if (convexOverlap(triggerShape, triggerTransform, static_cast<const btConvexShape*>(other->shape.get()),
                    otherObject->getWorldTransform())) {
    record(other);
  }
}

// ---- public -------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

const LayerMatrix& PhysicsWorld::layers() const { return impl_->layers; }

void PhysicsWorld::setLayers(const LayerMatrix& layers) {
  if (layers == impl_->layers) return;
  impl_->layers = layers;
  // Every cached pair was admitted under the old matrix: put everything in again.
  for (auto& [id, b] : impl_->bodies) impl_->rebuildBody(*b);
  for (auto& [id, s] : impl_->shapes) impl_->refreshShapeObject(*s);
}

void PhysicsWorld::setCollides(int layerA, int layerB, bool collides) {
  LayerMatrix changed = impl_->layers;
  changed.setCollides(layerA, layerB, collides);
  setLayers(changed);
}

void PhysicsWorld::setGravity(const glm::vec3& gravity) {
  impl_->gravity = gravity;
  impl_->world.setGravity(toBt(gravity));
  for (auto& [id, b] : impl_->bodies) impl_->applyGravity(*b);
}

glm::vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

BodyId PhysicsWorld::createBody(const BodyDesc& desc) {
  auto record = std::make_unique<BodyRec>();
  record->id = impl_->nextBody++;
  record->desc = desc;
  BodyRec& b = *record;
  impl_->bodies.emplace(b.id, std::move(record));
  impl_->rebuildBody(b);
  return b.id;
}

void PhysicsWorld::destroyBody(BodyId id) {
  BodyRec* b = impl_->body(id);
  if (b == nullptr) return;
  if (!b->triggers.empty()) impl_->triggerBodiesStale = true;  // the list holds it
  if (b->moveQueued) std::erase(impl_->movedBodies, b);
  const Pose bodyPose = toPose(b->rb->getWorldTransform());
  impl_->removeBody(*b);
  std::vector<ShapeId> attached = std::move(b->shapes);
  b->shapes.clear();
  // Its shapes stay where they were, now static. They let go of the record before it goes: the
  // pair filter reads it through them while their objects are put back.
  for (ShapeId sid : attached) {
    if (ShapeRec* s = impl_->shape(sid)) {
      s->body = 0;
      s->bodyRec = nullptr;
      s->pose = compose(bodyPose, s->pose);
    }
  }
  impl_->bodies.erase(id);
  for (ShapeId sid : attached) {
    if (ShapeRec* s = impl_->shape(sid)) impl_->refreshShapeObject(*s);
  }
}

bool PhysicsWorld::hasBody(BodyId id) const { return impl_->body(id) != nullptr; }

Pose PhysicsWorld::bodyPose(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b ? toPose(b->rb->getWorldTransform()) : Pose{};
}

void PhysicsWorld::setBodyPose(BodyId id, const Pose& pose) {
  BodyRec* b = impl_->body(id);
  if (b == nullptr) return;
  const btTransform t = toBt(pose);
  b->rb->setWorldTransform(t);
  b->rb->setInterpolationWorldTransform(t);
  b->rb->activate(true);
  b->movePosition.reset();
  b->moveRotation.reset();
  impl_->syncTriggers(*b);
  impl_->aabbsStale = true;
}

void PhysicsWorld::movePosition(BodyId id, const glm::vec3& position) {
  if (BodyRec* b = impl_->body(id)) {
    b->movePosition = position;
    impl_->queueMove(*b);
  }
}

void PhysicsWorld::moveRotation(BodyId id, const glm::quat& rotation) {
  if (BodyRec* b = impl_->body(id)) {
    b->moveRotation = glm::normalize(rotation);
    impl_->queueMove(*b);
  }
}

glm::vec3 PhysicsWorld::velocity(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b ? toGlm(b->rb->getLinearVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::setVelocity(BodyId id, const glm::vec3& velocity) {
  BodyRec* b = impl_->body(id);
  if (b == nullptr || b->desc.isKinematic) return;  // a kinematic body's velocity follows its moves
  b->rb->setLinearVelocity(toBt(velocity) * b->rb->getLinearFactor());
  b->rb->activate(true);
}

glm::vec3 PhysicsWorld::angularVelocity(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b ? toGlm(b->rb->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::setAngularVelocity(BodyId id, const glm::vec3& velocity) {
  BodyRec* b = impl_->body(id);
  if (b == nullptr || b->desc.isKinematic) return;
  b->rb->setAngularVelocity(toBt(velocity) * b->rb->getAngularFactor());
  b->rb->activate(true);
}

void PhysicsWorld::addForce(BodyId id, const glm::vec3& force, ForceMode mode) {
  BodyRec* b = impl_->body(id);
  if (b == nullptr || b->desc.isKinematic) return;
  const float mass = std::max(b->desc.mass, kMinMass);
  btRigidBody& rb = *b->rb;
  switch (mode) {
    case ForceMode::force: rb.applyCentralForce(toBt(force)); break;
    case ForceMode::acceleration: rb.applyCentralForce(toBt(force * mass)); break;
    case ForceMode::impulse: rb.applyCentralImpulse(toBt(force)); break;
    case ForceMode::velocityChange: rb.applyCentralImpulse(toBt(force * mass)); break;
  }
  rb.activate(true);
}

void PhysicsWorld::addTorque(BodyId id, const glm::vec3& torque, ForceMode mode) {
  BodyRec* b = impl_->body(id);
  if (b == nullptr || b->desc.isKinematic) return;
  btRigidBody& rb = *b->rb;
  const btVector3 t = toBt(torque);
  // Torques that ignore mass go through the inverse inertia the other way round.
  const btMatrix3x3 inertia = rb.getInvInertiaTensorWorld().inverse();
  switch (mode) {
    case ForceMode::force: rb.applyTorque(t); break;
    case ForceMode::acceleration: rb.applyTorque(inertia * t); break;
    case ForceMode::impulse: rb.applyTorqueImpulse(t); break;
    case ForceMode::velocityChange: rb.applyTorqueImpulse(inertia * t); break;
  }
  rb.activate(true);
}

bool PhysicsWorld::isKinematic(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b && b->desc.isKinematic;
}

void PhysicsWorld::setKinematic(BodyId id, bool kinematic) {
  BodyRec* b = impl_->body(id);
  if (b == nullptr || b->desc.isKinematic == kinematic) return;
  b->desc.isKinematic = kinematic;
  if (kinematic) {
    b->rb->setLinearVelocity(btVector3(0, 0, 0));
    b->rb->setAngularVelocity(btVector3(0, 0, 0));
  }
  // In place: the pair filter treats kinematic bodies apart, so only the pairs are made again.
  impl_->configureBody(*b);
  if (!b->parked) impl_->repair(*b->rb);
}

float PhysicsWorld::mass(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b ? b->desc.mass : 0.0f;
}

void PhysicsWorld::setMass(BodyId id, float mass) {
  BodyRec* b = impl_->body(id);
  if (b == nullptr || b->desc.mass == mass) return;
  b->desc.mass = mass;
  impl_->configureBody(*b);
}

bool PhysicsWorld::useGravity(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b && b->desc.useGravity;
}

void PhysicsWorld::setUseGravity(BodyId id, bool useGravity) {
  BodyRec* b = impl_->body(id);
  if (b == nullptr) return;
  b->desc.useGravity = useGravity;
  impl_->applyGravity(*b);
  b->rb->activate(true);
}

void PhysicsWorld::setFreeze(BodyId id, glm::bvec3 position, glm::bvec3 rotation) {
  BodyRec* b = impl_->body(id);
  if (b == nullptr) return;
  b->desc.freezePosition = position;
  b->desc.freezeRotation = rotation;
  impl_->applyFactors(*b);
  // Velocity already gained along a newly locked axis goes too.
  b->rb->setLinearVelocity(b->rb->getLinearVelocity() * b->rb->getLinearFactor());
  b->rb->setAngularVelocity(b->rb->getAngularVelocity() * b->rb->getAngularFactor());
}

void PhysicsWorld::setDamping(BodyId id, float linear, float angular) {
  BodyRec* b = impl_->body(id);
  if (b == nullptr) return;
  b->desc.linearDamping = linear;
  b->desc.angularDamping = angular;
  b->rb->setDamping(linear, angular);
}

ShapeId PhysicsWorld::createShape(const ShapeDesc& desc, BodyId bodyId, const Pose& pose) {
  auto record = std::make_unique<ShapeRec>();
  ShapeRec& s = *record;
  s.id = impl_->nextShape++;
  s.desc = desc;
  s.desc.layer = std::clamp(desc.layer, 0, LayerMatrix::kLayerCount - 1);
  s.layers = &impl_->layers;
  s.owner = impl_.get();
  s.pose = pose;
  BodyRec* b = impl_->body(bodyId);
  assert((desc.type != ShapeType::mesh || b == nullptr) && "triangle meshes are static only");
  if (desc.type == ShapeType::mesh && b != nullptr) {
    s.pose = compose(toPose(b->rb->getWorldTransform()), pose);
    b = nullptr;
  }
  s.body = b ? b->id : 0;
  s.bodyRec = b;
  impl_->buildGeometry(s);
  impl_->shapes.emplace(s.id, std::move(record));
  if (s.desc.isTrigger && b != nullptr) impl_->triggerBodiesStale = true;
  if (b != nullptr) {
    b->triggersPlaced = false;
    b->shapes.push_back(s.id);
    if (!s.desc.isTrigger) impl_->rebuildBody(*b);
  }
  impl_->refreshShapeObject(s);
  return s.id;
}

void PhysicsWorld::destroyShape(ShapeId id) {
  ShapeRec* s = impl_->shape(id);
  if (s == nullptr) return;
  impl_->endPairsOf(id);
  impl_->removeShapeObject(*s);
  if (s->desc.isTrigger && s->bodyRec != nullptr) impl_->triggerBodiesStale = true;
  BodyRec* b = impl_->body(s->body);
  const bool solidOnBody = b != nullptr && !s->desc.isTrigger;
  if (b != nullptr) std::erase(b->shapes, id);
  // The compound still points at the shape: rebuild it before the shape goes.
  if (solidOnBody) impl_->rebuildBody(*b);
  impl_->shapes.erase(id);
}

bool PhysicsWorld::hasShape(ShapeId id) const { return impl_->shape(id) != nullptr; }

void PhysicsWorld::setShapeGeometry(ShapeId id, const ShapeDesc& desc) {
  ShapeRec* s = impl_->shape(id);
  if (s == nullptr) return;
  // A static sphere that stays one only changes its radius: done in place, which keeps its
  // broadphase entry and its cached pairs (a shrinking zone is resized every step).
  if (s->desc.type == ShapeType::sphere && desc.type == ShapeType::sphere && s->desc.isTrigger == desc.isTrigger &&
      s->shape != nullptr && s->object != nullptr && s->inWorld && s->body == 0) {
    const int layer = s->desc.layer;
    s->desc = desc;
    s->desc.layer = layer;
    static_cast<btSphereShape*>(s->shape.get())->setUnscaledRadius(std::max(desc.radius, 0.0f));
    // A shrinking sphere stays inside its old bounds: the broadphase entry stands until it grows.
    if (!impl_->shapeParked(*s)) placeBounds(impl_->world, *s->object, kBoundsRoom);
    impl_->aabbsStale = true;
    return;
  }
  impl_->removeShapeObject(*s);
  if (s->desc.isTrigger != desc.isTrigger && s->bodyRec != nullptr) impl_->triggerBodiesStale = true;
  BodyRec* b = impl_->body(s->body);
  const bool wasSolidOnBody = b != nullptr && !s->desc.isTrigger;
  std::unique_ptr<btCollisionShape> old = std::move(s->shape);
  auto oldArray = std::move(s->meshArray);
  auto oldVertices = std::move(s->meshVertices);
  auto oldIndices = std::move(s->meshIndices);
  const int layer = s->desc.layer;
  s->desc = desc;
  s->desc.layer = layer;
  if (b != nullptr && desc.type == ShapeType::mesh) {
    assert(false && "triangle meshes are static only");
    s->desc.type = ShapeType::box;
  }
  impl_->buildGeometry(*s);
  if (s->object) s->object->setCollisionShape(s->shape.get());
  if (b != nullptr && (wasSolidOnBody || !s->desc.isTrigger)) impl_->rebuildBody(*b);
  impl_->refreshShapeObject(*s);
  // `old` and the old mesh arrays are released here, after nothing refers to them.
}

void PhysicsWorld::setShapeLayer(ShapeId id, int layer) {
  ShapeRec* s = impl_->shape(id);
  layer = std::clamp(layer, 0, LayerMatrix::kLayerCount - 1);
  if (s == nullptr || s->desc.layer == layer) return;
  s->desc.layer = layer;
  BodyRec* b = impl_->body(s->body);
  if (b != nullptr && !s->desc.isTrigger) impl_->rebuildBody(*b);
  impl_->refreshShapeObject(*s);
}

void PhysicsWorld::setShapePose(ShapeId id, const Pose& pose) {
  ShapeRec* s = impl_->shape(id);
  if (s == nullptr) return;
  // A sphere that only turned about its centre covers the same space: its placement in the
  // simulation stands (a turret's range sphere turns with the turret every step).
  const bool onlyTurned = s->desc.type == ShapeType::sphere && pose.position == s->pose.position;
  s->pose = pose;
  if (onlyTurned) return;
  BodyRec* b = impl_->body(s->body);
  if (b != nullptr) b->triggersPlaced = false;
  if (b != nullptr && !s->desc.isTrigger) {
    btCompoundShape& compound = *b->compound;
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
      if (compound.getChildShape(i) == s->shape.get()) compound.updateChildTransform(i, toBt(pose), true);
    }
  } else if (s->inWorld) {
    s->object->setWorldTransform(toBt(impl_->shapeWorldPose(*s)));
    // Static shapes are left alone by the step: their bounds follow here, with room, so that a
    // zone closing in on its centre stays inside the bounds it had for several steps.
    if (s->body == 0 && !impl_->shapeParked(*s)) placeBounds(impl_->world, *s->object, kBoundsRoom);
  }
  impl_->aabbsStale = true;
}

void PhysicsWorld::setShapeBody(ShapeId id, BodyId bodyId, const Pose& pose) {
  ShapeRec* s = impl_->shape(id);
  if (s == nullptr) return;
  BodyRec* next = impl_->body(bodyId);
  if (s->desc.type == ShapeType::mesh) next = nullptr;
  impl_->removeShapeObject(*s);
  if (s->desc.isTrigger) impl_->triggerBodiesStale = true;
  BodyRec* previous = impl_->body(s->body);
  if (previous != nullptr) std::erase(previous->shapes, id);
  s->body = next ? next->id : 0;
  s->bodyRec = next;
  s->pose = pose;
  if (next != nullptr) {
    next->shapes.push_back(id);
    next->triggersPlaced = false;
  }
  if (previous != nullptr && !s->desc.isTrigger) impl_->rebuildBody(*previous);
  if (next != nullptr && !s->desc.isTrigger) impl_->rebuildBody(*next);
  impl_->refreshShapeObject(*s);
}

BodyId PhysicsWorld::shapeBody(ShapeId id) const {
  const ShapeRec* s = impl_->shape(id);
  return s ? s->body : 0;
}

bool PhysicsWorld::isTrigger(ShapeId id) const {
  const ShapeRec* s = impl_->shape(id);
  return s && s->desc.isTrigger;
}

int PhysicsWorld::shapeLayer(ShapeId id) const {
  const ShapeRec* s = impl_->shape(id);
  return s ? s->desc.layer : 0;
}

Pose PhysicsWorld::shapeWorldPose(ShapeId id) const {
  const ShapeRec* s = impl_->shape(id);
  return s ? impl_->shapeWorldPose(*s) : Pose{};
}

void PhysicsWorld::parkBody(BodyId id) {
  BodyRec* b = impl_->body(id);
  if (b == nullptr || b->parked) return;
  for (ShapeId sid : b->shapes) impl_->endPairsOf(sid);
  b->parked = true;
  b->checkChildren = false;
  b->movePosition.reset();
  b->moveRotation.reset();
  if (b->inWorld) impl_->hide(*b->rb, b->parkingSlot);
  for (ShapeId sid : b->shapes) {
    ShapeRec* s = impl_->shape(sid);
    if (s != nullptr && s->inWorld && !s->parked) impl_->hide(*s->object, s->parkingSlot);
  }
}

BodyId PhysicsWorld::unparkBody(BodyId id, const BodyDesc& desc) {
  BodyRec* b = impl_->body(id);
  if (b == nullptr || !b->parked) return 0;
  Impl& w = *impl_;
  w.rekeyBody(*b);
  b->parked = false;
  b->triggersPlaced = false;
  b->desc = desc;
  const btTransform t = toBt(desc.pose);
  b->rb->setWorldTransform(t);
  b->rb->setInterpolationWorldTransform(t);
  b->rb->setLinearVelocity(btVector3(0, 0, 0));
  b->rb->setAngularVelocity(btVector3(0, 0, 0));
  b->rb->clearForces();
  w.configureBody(*b);
  if (b->inWorld) w.world.updateSingleAabb(b->rb.get());
  // Shapes that stayed unparked come back with it; parked ones come back with unparkShape.
  for (ShapeId sid : b->shapes) {
    ShapeRec* s = w.shape(sid);
    if (s != nullptr && !s->parked) w.showShapeObject(*s);
  }
  // Its compound may still hold solid shapes that stay parked past the next step; checked then.
  b->checkChildren = true;
  w.unparkedBodies.push_back(b->id);
  w.aabbsStale = true;
  return b->id;
}

void PhysicsWorld::parkShape(ShapeId id) {
  ShapeRec* s = impl_->shape(id);
  if (s == nullptr || s->parked) return;
  Impl& w = *impl_;
  w.endPairsOf(id);
  s->parked = true;
  BodyRec* b = s->bodyRec;
  if (b != nullptr && !s->desc.isTrigger) {
    // A live body must stop colliding with it: it leaves the compound (kept in place).
    if (!b->parked) w.removeChild(*b, *s);
  } else if (s->inWorld) {
    w.hide(*s->object, s->parkingSlot);
  }
}

ShapeId PhysicsWorld::unparkShape(ShapeId id, const ShapeDesc& desc, BodyId bodyId, const Pose& pose) {
  ShapeRec* s = impl_->shape(id);
  if (s == nullptr || !s->parked) return 0;
  Impl& w = *impl_;
  const ShapeId fresh = w.rekeyShape(*s);
  s->parked = false;
  if (s->bodyRec != nullptr) s->bodyRec->triggersPlaced = false;
  BodyRec* target = w.body(bodyId);
  if (s->desc.type == ShapeType::mesh) target = nullptr;
  const ShapeDesc& had = s->desc;
  const bool sameGeometry = had.type == desc.type && had.halfExtents == desc.halfExtents && had.radius == desc.radius &&
                            had.height == desc.height && had.axis == desc.axis && had.isTrigger == desc.isTrigger &&
                            desc.type != ShapeType::mesh;
  if (target != s->bodyRec) {
    setShapeBody(fresh, bodyId, pose);  // rare: the body it comes back to is another one
  } else {
    s->pose = pose;
    if (target != nullptr && !s->desc.isTrigger) {
      if (w.compoundHolds(*target, *s)) {
        btCompoundShape& compound = *target->compound;
        for (int i = 0; i < compound.getNumChildShapes(); ++i) {
          if (compound.getChildShape(i) == s->shape.get()) compound.updateChildTransform(i, toBt(pose), true);
        }
        if (target->inWorld && !target->parked) w.world.updateSingleAabb(target->rb.get());
      } else {
        w.addChild(*target, *s);
      }
    } else if (target == nullptr || !target->parked) {
      w.showShapeObject(*s);
    }
  }
  if (!sameGeometry) setShapeGeometry(fresh, desc);
  setShapeLayer(fresh, desc.layer);
  w.aabbsStale = true;
  return fresh;
}

bool PhysicsWorld::isParked(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b != nullptr && b->parked;
}

bool PhysicsWorld::isShapeParked(ShapeId id) const {
  const ShapeRec* s = impl_->shape(id);
  return s != nullptr && s->parked;
}

void PhysicsWorld::step(float dt) {
  Impl& w = *impl_;
  // A body unparked since the last step whose compound still holds a parked shape must not
  // collide with it: made again without it (only when a collider stays off while its body is on).
  for (BodyId id : w.unparkedBodies) {
    BodyRec* b = w.body(id);
    if (b == nullptr || !b->checkChildren) continue;
    b->checkChildren = false;
    if (b->parked) continue;
    for (ShapeId sid : b->shapes) {
      const ShapeRec* s = w.shape(sid);
      if (s != nullptr && s->parked && !s->desc.isTrigger) w.removeChild(*b, *s);
    }
  }
  w.unparkedBodies.clear();
  w.events.clear();
  std::sort(w.pendingEnds.begin(), w.pendingEnds.end(), [](const PairEvent& a, const PairEvent& b) {
    return pairKey(a.a, a.b) < pairKey(b.a, b.b);
  });
  w.events.assign(w.pendingEnds.begin(), w.pendingEnds.end());  // both keep their storage
  w.pendingEnds.clear();

  for (BodyRec* b : w.movedBodies) {
    b->moveQueued = false;
    if (!b->movePosition && !b->moveRotation) continue;
    btTransform t = b->rb->getWorldTransform();
    if (b->movePosition) t.setOrigin(toBt(*b->movePosition));
    if (b->moveRotation) t.setRotation(toBt(*b->moveRotation));
    b->rb->setWorldTransform(t);
    // A kinematic body keeps its previous transform as the start of the move, so the library
    // derives the velocity it pushes with; a dynamic body is simply put there.
    if (!b->desc.isKinematic) b->rb->setInterpolationWorldTransform(t);
    b->rb->activate(true);
    b->movePosition.reset();
    b->moveRotation.reset();
  }
  w.movedBodies.clear();
  w.syncAllTriggers();

  w.found.clear();
  if (dt > 0.0f) w.world.stepSimulation(dt, 0, dt);

  w.syncAllTriggers();
  w.aabbsStale = true;
  w.collectPairs();
  w.diff();
}

const std::vector<PairEvent>& PhysicsWorld::events() const { return impl_->events; }

std::vector<PairEvent> PhysicsWorld::takePendingEnds(ShapeId id) {
  std::vector<PairEvent> taken;
  takePendingEnds(id, taken);
  return taken;
}

void PhysicsWorld::takePendingEnds(ShapeId id, std::vector<PairEvent>& out) {
  out.clear();
  std::erase_if(impl_->pendingEnds, [&](const PairEvent& e) {
    if (e.a != id && e.b != id) return false;
    out.push_back(e);
    return true;
  });
}

std::vector<ShapeId> PhysicsWorld::overlapSphere(const glm::vec3& center, float radius, uint32_t layerMask,
                                                 bool includeTriggers) const {
  struct Callback : btCollisionWorld::ContactResultCallback {
    const Impl* impl = nullptr;
    const btCollisionObject* query = nullptr;
    uint32_t mask = 0;
    bool triggers = false;
    std::vector<ShapeId> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return impl->queryAcceptsObject(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
      if (cp.getDistance() > 0.0f) return 0;
      const bool firstIsQuery = w0->getCollisionObject() == query;
      const btCollisionObjectWrapper* other = firstIsQuery ? w1 : w0;
      const int index = firstIsQuery ? index1 : index0;
      // Compound children arrive with their own shape; meshes arrive as single triangles.
      const int shapeIndex = other->getCollisionShape()->getUserIndex();
      const ShapeId id = shapeIndex > 0 && impl->shape(ShapeId(shapeIndex))
                             ? ShapeId(shapeIndex)
                             : impl->shapeOf(other->getCollisionObject(), index);
      if (Impl::queryAcceptsShape(impl->shape(id), mask, triggers)) found.push_back(id);
      return 0;
    }
  };

  impl_->refreshAabbs();
  btSphereShape sphere(std::max(radius, 0.0f));
  btCollisionObject query;
  query.setCollisionShape(&sphere);
  query.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
  Callback callback;
  callback.impl = impl_.get();
  callback.query = &query;
  callback.mask = layerMask;
  callback.triggers = includeTriggers;
  const_cast<SteppedWorld&>(impl_->world).contactTest(&query, callback);
  std::sort(callback.found.begin(), callback.found.end());
  callback.found.erase(std::unique(callback.found.begin(), callback.found.end()), callback.found.end());
  return callback.found;
}

std::optional<RayHit> PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                            uint32_t layerMask, bool includeTriggers) const {
  if (!(maxDistance > 0.0f) || glm::length(direction) < 1e-6f) return std::nullopt;
  const glm::vec3 unit = glm::normalize(direction);
  const float length = std::isfinite(maxDistance) ? maxDistance : 1e6f;  // world units

  struct Callback : btCollisionWorld::RayResultCallback {
    const Impl* impl = nullptr;
    uint32_t mask = 0;
    bool triggers = false;
    ShapeId hit = 0;
    btVector3 normal{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return impl->queryAcceptsObject(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
      if (result.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
      const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
      const ShapeId id = impl->shapeOf(result.m_collisionObject, child);
      if (!Impl::queryAcceptsShape(impl->shape(id), mask, triggers)) return m_closestHitFraction;
      m_closestHitFraction = result.m_hitFraction;
      m_collisionObject = result.m_collisionObject;
      hit = id;
      normal = normalInWorldSpace ? result.m_hitNormalLocal
                                  : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
      return result.m_hitFraction;
    }
  };

  impl_->refreshAabbs();
  const btVector3 from = toBt(origin);
  const btVector3 to = toBt(origin + unit * length);
  Callback callback;
  callback.impl = impl_.get();
  callback.mask = layerMask;
  callback.triggers = includeTriggers;
  impl_->world.rayTest(from, to, callback);
  if (callback.hit == 0) return std::nullopt;
  RayHit hit;
  hit.shape = callback.hit;
  hit.distance = callback.m_closestHitFraction * length;
  hit.point = origin + unit * hit.distance;
  glm::vec3 normal = toGlm(callback.normal);
  if (glm::length(normal) > 1e-6f) normal = glm::normalize(normal);
  if (glm::dot(normal, unit) > 0.0f) normal = -normal;  // mesh triangles may face away
  hit.normal = normal;
  return hit;
}

int PhysicsWorld::overlappingPairCount() const {
  return impl_->world.getPairCache()->getNumOverlappingPairs();
}

int PhysicsWorld::bodyCount() const { return int(impl_->bodies.size()); }
int PhysicsWorld::shapeCount() const { return int(impl_->shapes.size()); }

}  // namespace engine::physics
