#include "engine/physics/PhysicsWorldImpl.h"

#include <cmath>

namespace engine::physics {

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

}  // namespace engine::physics
