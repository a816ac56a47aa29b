#include "engine/physics/PhysicsWorldImpl.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>

namespace engine::physics {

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

PhysicsWorld::Impl::Impl() {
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

ObjectInfo PhysicsWorld::Impl::describe(const btCollisionObject* object) const {
  ObjectInfo info;
  if (object->getUserIndex2() == kBodyObject) {
    auto* b = static_cast<const BodyRec*>(object->getUserPointer());
    info.owner = b->id;
    info.dynamic = !b->kinematicInLibrary();
    info.parked = b->parked;
    info.layers = b->solidLayers;
    info.rows = b->solidRows;
  } else if (object->getUserIndex2() == kShapeObject) {
    auto* s = static_cast<const ShapeRec*>(object->getUserPointer());
    info.owner = s->body;
    info.trigger = s->desc.isTrigger;
    info.parked = s->parked;
    if (const BodyRec* b = s->bodyRec) {
      info.dynamic = !b->kinematicInLibrary();
      info.parked = info.parked || b->parked;
    }
    info.layers = 1u << s->desc.layer;
    info.rows = layers.row(s->desc.layer);
  }
  return info;
}

bool PhysicsWorld::Impl::pairAllowed(const ObjectInfo& a, const ObjectInfo& b) const {
  if (a.parked || b.parked) return false;
  if (a.owner != 0 && a.owner == b.owner) return false;  // a body's own shapes never meet
  if (a.owner == 0 && b.owner == 0) return false;        // static against static
  // Two solids that are static or kinematic have nothing to say to each other.
  if (!a.trigger && !b.trigger && !a.dynamic && !b.dynamic) return false;
  return (a.rows & b.layers) != 0;
}

bool PhysicsWorld::Impl::isTriggerObject(const btCollisionObject* object) const {
  return object->getUserIndex2() == kShapeObject &&
         static_cast<const ShapeRec*>(object->getUserPointer())->desc.isTrigger;
}

// The shape behind a collision object; `childIndex` picks the child of a body's compound.
ShapeId PhysicsWorld::Impl::shapeOf(const btCollisionObject* object, int childIndex) const {
  if (object->getUserIndex2() == kShapeObject) return static_cast<const ShapeRec*>(object->getUserPointer())->id;
  if (object->getUserIndex2() != kBodyObject) return 0;
  auto* b = static_cast<const BodyRec*>(object->getUserPointer());
  if (b->compound == nullptr || b->compound->getNumChildShapes() == 0) return 0;
  if (childIndex < 0 || childIndex >= b->compound->getNumChildShapes()) childIndex = 0;
  return ShapeId(b->compound->getChildShape(childIndex)->getUserIndex());
}

// The same as shapeOf, straight to the record (no lookup by id): the pair collection asks this
// for every contact point of every step.
const ShapeRec* PhysicsWorld::Impl::shapeRecOf(const btCollisionObject* object, int childIndex) const {
  if (object->getUserIndex2() == kShapeObject) return static_cast<const ShapeRec*>(object->getUserPointer());
  if (object->getUserIndex2() != kBodyObject) return nullptr;
  auto* b = static_cast<const BodyRec*>(object->getUserPointer());
  if (b->compound == nullptr || b->compound->getNumChildShapes() == 0) return nullptr;
  if (childIndex < 0 || childIndex >= b->compound->getNumChildShapes()) childIndex = 0;
  return static_cast<const ShapeRec*>(b->compound->getChildShape(childIndex)->getUserPointer());
}

bool PhysicsWorld::Impl::queryAcceptsObject(const btCollisionObject* object, uint32_t mask, bool triggers) const {
  if (object->getUserIndex2() == kBodyObject) {
    auto* b = static_cast<const BodyRec*>(object->getUserPointer());
    return !b->parked && (b->solidLayers & mask) != 0;
  }
  if (object->getUserIndex2() != kShapeObject) return false;
  return queryAcceptsShape(static_cast<const ShapeRec*>(object->getUserPointer()), mask, triggers);
}

}  // namespace engine::physics
