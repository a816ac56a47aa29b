/*
 * Finds the shapes that touch in a physics step and reports what changed since the step before.
 * Trigger objects are first placed at their bodies' poses; then triggerNearCallback tests convex
 * triggers itself and adds hits to found, while other pairs go through Bullet's manifolds.
 * collectPairs adds the manifold contacts to found and reduces it to one sorted entry per pair in
 * current, and diff compares that with active to emit begin, stay and end events. The narrow phase
 * must therefore run before collectPairs, and collectPairs before diff.
 */
#include "engine/physics/PhysicsWorldImpl.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

namespace engine::physics {

// Rebuilds the cached trigger lists only when the stale flag is set. They hold raw pointers to
// bodies and shapes, so the flag has to be raised whenever either is added or removed, or a
// shape's trigger setting changes.
void PhysicsWorld::Impl::refreshTriggerBodies() {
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

void PhysicsWorld::Impl::syncTriggers(BodyRec& b) {
  refreshTriggerBodies();
  if (b.parked) return;  // its shapes wait at their parking spots
  const btTransform bodyTransform = b.rb->getWorldTransform();
  // A body at rest costs only this exact comparison. A trigger added to a resting body, or moved
  // relative to it, is placed only if triggersPlaced is cleared first.
  if (b.triggersPlaced && bodyTransform == b.triggersPlacedAt) return;
  b.triggersPlacedAt = bodyTransform;
  b.triggersPlaced = true;
  for (ShapeRec* s : b.triggers) {
    // The shape's pose is local to the body, so the body transform goes on the left: an unrotated
    // body at (10, 0, 0) with a trigger at (1, 0, 0) puts it at (11, 0, 0).
    if (s->inWorld && !s->parked) s->object->setWorldTransform(bodyTransform * toBt(s->pose));
  }
}

void PhysicsWorld::Impl::syncAllTriggers() {
  refreshTriggerBodies();
  for (BodyRec* b : triggerBodies) syncTriggers(*b);
}

void PhysicsWorld::Impl::endPairsOf(ShapeId id) {
  // Taking the pairs out of active keeps diff from reporting their end a second time; the events
  // wait in pendingEnds instead. erase_if keeps the order of the rest, so active stays sorted as
  // diff needs.
  std::erase_if(active, [&](const ActivePair& p) {
    if (keyLow(p.key) != id && keyHigh(p.key) != id) return false;
    pendingEnds.push_back({Phase::end, p.trigger, keyLow(p.key), keyHigh(p.key), p.point, p.normalOnA});
    return true;
  });
}

// This step's pairs into `current`, one per pair, sorted by key.
void PhysicsWorld::Impl::collectPairs() {
  // found is not cleared here, because it already holds the hits triggerNearCallback recorded
  // during the narrow phase.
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
      // Bullet keeps contact points for shapes that are near but not yet touching. A trigger
      // counts only from real contact on, while solid shapes are allowed a gap of kContactSlop.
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
      // The normal is made to point toward the shape with the smaller id, whichever order Bullet
      // held the two in. With s0 = 7 and s1 = 3 it points toward 7 and is negated to point toward
      // 3.
      pair.normalOnA = s0 < s1 ? normalOn0 : -normalOn0;
      found.push_back(pair);
    }
  }
  // One entry per pair: the deepest point stands for the pair. Sorting small keys and then
  // gathering moves far less memory than sorting the pairs themselves (hundreds every step).
  order.clear();
  for (uint32_t i = 0; i < found.size(); ++i) order.push_back({found[i].key, found[i].distance, i});
  // Distance breaks ties within a key, so the deepest point comes first and the loop below keeps
  // just that one: distances 0.001, -0.05 and -0.02 for one pair leave -0.05.
  std::sort(order.begin(), order.end(), [](const SortKey& a, const SortKey& b) {
    return a.key != b.key ? a.key < b.key : a.distance < b.distance;
  });
  current.clear();
  for (size_t i = 0; i < order.size(); ++i) {
    if (i > 0 && order[i].key == order[i - 1].key) continue;
    current.push_back(found[order[i].index]);
  }
}

// Walks both lists in step like a merge, which needs each sorted by key and without duplicates.
// With active {2, 5} and current {5, 9} it emits end 2, stay 5, begin 9. A stay carries this
// step's point and normal, an end the last known ones.
void PhysicsWorld::Impl::diff() {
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
      // The nearest point on the segment is the point's own height held to the segment's ends.
      // With half height 1 along y, the local point (2, 3, 0) maps to (0, 1, 0), about 2.83 away.
      onAxis[up] = btClamped(local[up], -capsule->getHalfHeight(), capsule->getHalfHeight());
      return (local - onAxis).length();
    }
    case BOX_SHAPE_PROXYTYPE: {
      const auto* box = static_cast<const btBoxShape*>(shape);
      const btVector3 local = t.invXform(point);
      const btVector3& core = box->getImplicitShapeDimensions();  // half extents without the margin
      // A point inside the core clamps to itself and gives 0. With core half extents of 1, the
      // local point (3, 0, 0) clamps to (1, 0, 0), a distance of 2.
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
    // Bullet reports a sphere's or capsule's radius as its margin, so adding the margins restores
    // the full shapes: a sphere of radius 2 meets a box of margin 0.04 up to a core distance of
    // 2.04. A negative distance means no closed form and falls through to the general test.
    if (distance >= 0.0f) return distance <= sphere->getMargin() + other->getMargin();
  }
  btGjkEpaSolver2::sResults result;
  if (!btGjkEpaSolver2::Distance(a, ta, b, tb, tb.getOrigin() - ta.getOrigin(), result)) {
    // Distance returns false both when the cores overlap and when the solver gives up; only the
    // first counts as a hit.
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
    // Only convex trigger shapes are handled here, since convexOverlap needs them; a pair without
    // one takes Bullet's usual path.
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
  // The default callback makes this filter check itself, so the path that bypasses it has to
  // repeat it.
  if (!dispatcher.needsCollision(o0, o1)) return;
  PhysicsWorld::Impl& impl = *trigger->owner;
  const auto* triggerShape = static_cast<const btConvexShape*>(trigger->shape.get());
  const btTransform& triggerTransform = triggerObject->getWorldTransform();
  auto record = [&](const ShapeRec* other) {
    if (!impl.layers.collides(trigger->desc.layer, other->desc.layer)) return;
    ActivePair hit;
    hit.key = pairKey(trigger->id, other->id);
    hit.trigger = true;
    // No contact point is computed for these hits; the midpoint of the two object origins stands
    // in. For a body that is the body's origin, not the child shape's: a trigger at x = 0 and a
    // body at x = 4 give x = 2.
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
      // Child transforms are relative to the compound, so each is brought to world space before
      // the test. Every overlapping child is recorded under its own shape id.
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

}  // namespace engine::physics
