#include "engine/physics/PhysicsWorldImpl.h"

#include "engine/util/Assert.h"

namespace engine::physics {

btTransform PhysicsWorld::Impl::parkingSpot(uint32_t& slot) {
  if (slot == kNoSlot) slot = nextParkingSlot++;
  const uint32_t spot = slot % (kParkingRow * kParkingRow);
  const btVector3 at(kParkingDepth - kParkingSpacing * float(spot % kParkingRow), kParkingDepth,
                     kParkingDepth - kParkingSpacing * float(spot / kParkingRow));
  return btTransform(btQuaternion::getIdentity(), at);
}

// Takes a library object out of play without removing it from the world (removing and adding
// again would allocate its broadphase proxy anew): it moves to its parking spot, stops being
// simulated and loses its cached pairs; the pair filter and the queries skip it from now on.
void PhysicsWorld::Impl::hide(btCollisionObject& o, uint32_t& slot) {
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
void PhysicsWorld::Impl::showShapeObject(ShapeRec& s) {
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
void PhysicsWorld::Impl::repair(btCollisionObject& o) {
  btBroadphaseProxy* proxy = o.getBroadphaseHandle();
  if (proxy == nullptr) return;
  broadphase.getOverlappingPairCache()->removeOverlappingPairsContainingProxy(proxy, &dispatcher);
  const btVector3 away(-kParkingDepth, -kParkingDepth, -kParkingDepth);
  broadphase.setAabb(proxy, away, away + btVector3(1, 1, 1), &dispatcher);
  world.updateSingleAabb(&o);
  aabbsStale = true;
}

void PhysicsWorld::parkBody(BodyId id) {
  BodyRec* b = impl_->body(id);
  KESTRUNE_ASSERT(b != nullptr, "unknown body id");
  if (b == nullptr || b->parked) return;
  impl_->solidsMayChange(*b);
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
  b->landed = false;  // it lands again where it is put
  const btTransform t = toBt(desc.pose);
  b->rb->setWorldTransform(t);
  b->rb->setInterpolationWorldTransform(t);
  b->rb->setLinearVelocity(btVector3(0, 0, 0));
  b->rb->setAngularVelocity(btVector3(0, 0, 0));
  b->rb->clearForces();
  w.configureBody(*b);
  w.syncMover(*b);
  w.solidsMayChange(*b);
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
  KESTRUNE_ASSERT(s != nullptr, "unknown shape id");
  if (s == nullptr || s->parked) return;
  Impl& w = *impl_;
  w.endPairsOf(id);
  w.solidMayChange(*s);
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
  KESTRUNE_ASSERT(bodyId == 0 || target != nullptr, "unknown body id");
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
  w.solidMayChange(*s);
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

}  // namespace engine::physics
