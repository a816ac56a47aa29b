#include "engine/physics/PhysicsWorldImpl.h"

namespace engine::physics {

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
void SteppedWorld::updateAabbs() {
  for (int i = 0; i < m_collisionObjects.size(); ++i) {
    btCollisionObject* object = m_collisionObjects[i];
    if (object->isStaticObject() || object->getActivationState() == DISABLE_SIMULATION) continue;
    placeBounds(*this, *object, kBoundsRoom);
  }
}

void SteppedWorld::saveKinematicState(btScalar timeStep) {
  for (int i = 0; i < m_collisionObjects.size(); ++i) {  // bodies may turn kinematic after joining
    btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
    if (body == nullptr || body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject()) continue;
    // A landed ground mover was given its velocity by its move (GroundMovers.cpp).
    if (body->getUserIndex2() == kBodyObject && static_cast<const BodyRec*>(body->getUserPointer())->landed) continue;
    if (body->getMotionState() == nullptr && body->getLinearVelocity().isZero() &&
        body->getAngularVelocity().isZero() && body->getInterpolationLinearVelocity().isZero() &&
        body->getInterpolationAngularVelocity().isZero() &&
        body->getWorldTransform() == body->getInterpolationWorldTransform()) {
      continue;
    }
    body->saveKinematicState(timeStep);
  }
}

void PhysicsWorld::Impl::refreshAabbs() const {
  if (!aabbsStale) return;
  const_cast<SteppedWorld&>(world).updateAabbs();
  aabbsStale = false;
}

}  // namespace engine::physics

namespace engine::physics {

namespace {
// A battle's solid objects fit without the list growing in play.
constexpr size_t kReservedSolids = 1024;

bool listsAsSolid(const btCollisionObject& object) {
  if (object.getUserIndex2() == kBodyObject) return true;
  return object.getUserIndex2() == kShapeObject && !static_cast<const ShapeRec*>(object.getUserPointer())->desc.isTrigger;
}

const btDbvtVolume& treeVolume(const btBroadphaseProxy* proxy) {
  return static_cast<const btDbvtProxy*>(proxy)->leaf->volume;
}
}  // namespace

SolidListingBroadphase::SolidListingBroadphase() { solids.reserve(kReservedSolids); }

btBroadphaseProxy* SolidListingBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                                       int shapeType, void* userPtr, int collisionFilterGroup,
                                                       int collisionFilterMask, btDispatcher* dispatcher) {
  btBroadphaseProxy* proxy = btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup,
                                                           collisionFilterMask, dispatcher);
  // The world hands its collision objects in as the proxies' user pointers; whether one is a
  // trigger is fixed while it is in the world (a shape that changes kind leaves and comes back).
  auto* object = static_cast<btCollisionObject*>(userPtr);
  if (listsAsSolid(*object)) {
    object->setUserIndex3(int(solids.size()));
    solids.push_back({treeVolume(proxy), object});
  } else {
    object->setUserIndex3(-1);
  }
  return proxy;
}

void SolidListingBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
  const int index = object->getUserIndex3();
  if (index >= 0) {
    solids[size_t(index)] = solids.back();
    solids[size_t(index)].object->setUserIndex3(index);
    solids.pop_back();
    object->setUserIndex3(-1);
  }
  btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void SolidListingBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                     btDispatcher* dispatcher) {
  btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
  const int index = static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex3();
  if (index >= 0) solids[size_t(index)].volume = treeVolume(proxy);
}

}  // namespace engine::physics
