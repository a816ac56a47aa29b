#include "engine/physics/PhysicsWorldImpl.h"

#include <cmath>

namespace engine::physics {

std::vector<ShapeId> PhysicsWorld::overlapSphere(const glm::vec3& center, float radius, uint32_t layerMask,
                                                 bool includeTriggers) const {
  std::vector<ShapeId> found;
  overlapSphere(center, radius, layerMask, includeTriggers, found);
  return found;
}

void PhysicsWorld::overlapSphere(const glm::vec3& center, float radius, uint32_t layerMask, bool includeTriggers,
                                 std::vector<ShapeId>& out) const {
  struct Callback : btCollisionWorld::ContactResultCallback {
    const Impl* impl = nullptr;
    const btCollisionObject* query = nullptr;
    uint32_t mask = 0;
    bool triggers = false;
    std::vector<ShapeId>* found = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return impl->queryAcceptsObject(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
      if (cp.getDistance() > 0.0f) return 0;
      const bool firstIsQuery = w0->getCollisionObject() == query;
      const btCollisionObjectWrapper* other = firstIsQuery ? w1 : w0;
      const int index = firstIsQuery ? index1 : index0;
      const ShapeId id = impl->contactShape(*other, index);
      if (Impl::queryAcceptsShape(impl->shape(id), mask, triggers)) found->push_back(id);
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
  out.clear();
  callback.found = &out;
  const_cast<SteppedWorld&>(impl_->world).contactTest(&query, callback);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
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

void PhysicsWorld::sweepBox(const glm::vec3& halfExtents, const glm::quat& rotation, const glm::vec3& from,
                            const glm::vec3& to, uint32_t layerMask, std::vector<RayHit>& out) const {
  out.clear();
  struct Callback : btCollisionWorld::ConvexResultCallback {
    const Impl* impl = nullptr;
    uint32_t mask = 0;
    std::vector<RayHit>* hits = nullptr;

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
      // Compound children arrive with their index; a mesh is one shape whatever its triangle.
      const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
      const ShapeId id = impl->shapeOf(result.m_hitCollisionObject, child);
      if (!Impl::queryAcceptsShape(impl->shape(id), mask, false)) return m_closestHitFraction;
      const btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                                  : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                        result.m_hitNormalLocal;
      for (RayHit& hit : *hits) {
        if (hit.shape != id) continue;
        if (result.m_hitFraction < hit.distance) {  // the fraction until the distances are set
          hit.distance = result.m_hitFraction;
          hit.point = toGlm(result.m_hitPointLocal);  // world space for a convex sweep
          hit.normal = toGlm(normal);
        }
        return m_closestHitFraction;
      }
      hits->push_back({id, toGlm(result.m_hitPointLocal), toGlm(normal), float(result.m_hitFraction)});
      return m_closestHitFraction;  // stays 1: every shape along the way is wanted, not the nearest
    }
  };
  // The library's cast reports no shape the box starts inside, so those come from a touch test
  // where it starts; they are met at once.
  struct Overlaps : btCollisionWorld::ContactResultCallback {
    const Impl* impl = nullptr;
    const btCollisionObject* query = nullptr;
    uint32_t mask = 0;
    std::vector<RayHit>* hits = nullptr;

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
      if (cp.getDistance() > 0.0f) return 0;
      const bool firstIsQuery = w0->getCollisionObject() == query;
      const btCollisionObjectWrapper* other = firstIsQuery ? w1 : w0;
      const int index = firstIsQuery ? index1 : index0;
      const ShapeId id = impl->contactShape(*other, index);
      if (!Impl::queryAcceptsShape(impl->shape(id), mask, false)) return 0;
      const btVector3 point = firstIsQuery ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA();
      const btVector3 normal = firstIsQuery ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;  // toward the box
      for (RayHit& hit : *hits) {
        if (hit.shape != id) continue;
        hit.distance = 0;
        hit.point = toGlm(point);
        hit.normal = toGlm(normal);
        return 0;
      }
      hits->push_back({id, toGlm(point), toGlm(normal), 0.0f});
      return 0;
    }
  };

  impl_->refreshAabbs();
  btBoxShape box(toBt(glm::max(halfExtents, glm::vec3(1e-3f))));
  const btQuaternion turn = toBt(glm::normalize(rotation));
  const btTransform start(turn, toBt(from));
  const btTransform end(turn, toBt(to));
  const float length = glm::length(to - from);
  const bool moves = length > 1e-6f;

  // The objects to test are those a search of the library's trees would visit: for the cast, the
  // tree volumes that the box's bounds meet along the way (the library's own ray test against
  // each volume grown by the box's bounds); for the touch test, those that meet its bounds where
  // it starts. The list's volumes are never smaller than the trees', so a box around both
  // searches finds every such object, and the exact tests decide on the current volumes.
  btVector3 castLow(0, 0, 0);
  btVector3 castHigh(0, 0, 0);
  btVector3 inverse(0, 0, 0);
  unsigned int signs[3] = {0, 0, 0};
  btScalar reach = 0;
  if (moves) {
    btVector3 linear;
    btVector3 angular;
    btTransformUtil::calculateVelocity(start, end, 1.0f, linear, angular);
    btTransform turned;
    turned.setIdentity();
    turned.setRotation(start.getRotation());
    box.calculateTemporalAabb(turned, btVector3(0, 0, 0), angular, 1.0f, castLow, castHigh);
    const btVector3 travel = end.getOrigin() - start.getOrigin();
    const btVector3 direction = travel.fuzzyZero() ? btVector3(0, 0, 0) : travel.normalized();
    for (int axis = 0; axis < 3; ++axis) {
      inverse[axis] = direction[axis] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[axis];
      signs[axis] = inverse[axis] < btScalar(0);
    }
    reach = direction.dot(travel);
  }
  btVector3 startLow;
  btVector3 startHigh;
  box.getAabb(start, startLow, startHigh);
  const btDbvtVolume startVolume = btDbvtVolume::FromMM(startLow, startHigh);
  btVector3 low = startLow;
  btVector3 high = startHigh;
  if (moves) {
    btVector3 near = start.getOrigin();
    btVector3 far = start.getOrigin();
    near.setMin(end.getOrigin());
    far.setMax(end.getOrigin());
    low.setMin(near + castLow);
    high.setMax(far + castHigh);
  }
  const btVector3 slack(1e-3f, 1e-3f, 1e-3f);  // above the rounding of the library's ray test
  const btDbvtVolume around = btDbvtVolume::FromMM(low - slack, high + slack);
  // The library's cast meets a shape when the gap to it falls to 0.001 units; its touch test
  // reports overlaps only. Either way the shape's bounds come that near the box's.
  const btVector3 clearance(0.05f, 0.05f, 0.05f);

  Callback callback;
  callback.impl = impl_.get();
  callback.mask = layerMask;
  callback.hits = &out;
  btCollisionObject startObject;
  startObject.setCollisionShape(&box);
  startObject.setWorldTransform(start);
  Overlaps overlaps;
  overlaps.impl = impl_.get();
  overlaps.query = &startObject;
  overlaps.mask = layerMask;
  overlaps.hits = &out;
  auto& world = const_cast<SteppedWorld&>(impl_->world);
  // A shape is met by one object only, so the order of the objects makes no difference; for
  // each object its cast comes before its touch test, as when the two searched all objects in turn.
  for (const SolidListingBroadphase::Solid& solid : impl_->broadphase.solids) {
    if (!Intersect(solid.volume, around)) continue;
    btCollisionObject* object = solid.object;
    if (!impl_->queryAcceptsObject(object, layerMask, false)) continue;
    // An object whose own bounds stay clear of the box's way cannot be met: the exact tests then
    // need not run (the library would have run them to find nothing).
    btVector3 objectLow;
    btVector3 objectHigh;
    object->getCollisionShape()->getAabb(object->getWorldTransform(), objectLow, objectHigh);
    const btDbvtVolume bounds = btDbvtVolume::FromMM(objectLow - clearance, objectHigh + clearance);
    if (!Intersect(bounds, around)) continue;
    const btDbvtVolume& volume = static_cast<const btDbvtProxy*>(object->getBroadphaseHandle())->leaf->volume;
    if (moves) {
      const btVector3 grown[2] = {volume.Mins() - castHigh, volume.Maxs() - castLow};
      btScalar entry = 1;
      if (btRayAabb2(start.getOrigin(), inverse, signs, grown, entry, 0, reach)) {
        btCollisionWorld::objectQuerySingle(&box, start, end, object, object->getCollisionShape(),
                                            object->getWorldTransform(), callback, 0);
      }
    }
    if (Intersect(volume, startVolume) && Intersect(bounds, startVolume)) {
      world.contactPairTest(&startObject, object, overlaps);
    }
  }
  if (moves) {
    for (RayHit& hit : out) hit.distance *= length;
  }

  for (RayHit& hit : out) {
    if (glm::length(hit.normal) > 1e-6f) hit.normal = glm::normalize(hit.normal);
  }
  std::sort(out.begin(), out.end(), [](const RayHit& a, const RayHit& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.shape < b.shape;
  });
}

int PhysicsWorld::overlappingPairCount() const {
  return impl_->world.getPairCache()->getNumOverlappingPairs();
}

}  // namespace engine::physics
