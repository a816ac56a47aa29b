/*
 * Builds and maintains the Bullet objects behind the shape and body records. buildGeometry turns a
 * description into a collision shape, which then reaches the world by one of two routes:
 * refreshShapeObject gives it a collision object of its own, or rebuildBody and addChild put it
 * into the compound of a rigid body. Geometry therefore has to be built before either route runs.
 * The inWorld flags record what Bullet currently holds, and the rekey functions change ids while
 * the records stay at their addresses.
 */
#include "engine/physics/PhysicsWorldImpl.h"

#include <cassert>

namespace engine::physics {

// Bullet's world holds raw pointers to objects the records own, so they are taken out here, before
// member destruction frees them.
PhysicsWorld::Impl::~Impl() {
  for (auto& [id, s] : shapes) removeShapeObject(*s);
  for (auto& [id, b] : bodies) removeBody(*b);
}

// Replacing s.shape frees the old one, so nothing in the world may still use it, and a compound
// holding it must have let go through removeChild first.
void PhysicsWorld::Impl::buildGeometry(ShapeRec& s) {
  const ShapeDesc& d = s.desc;
  std::unique_ptr<btCollisionShape> built;
  switch (d.type) {
    case ShapeType::box: {
      glm::vec3 he = glm::max(d.halfExtents, glm::vec3(0.0f));
      auto box = std::make_unique<btBoxShape>(toBt(he));
      // Bullet takes the margin from inside the box, so a thin side limits it: half extents (1,
      // 0.02, 1) allow at most 0.01.
      box->setMargin(std::min(kBoxMargin, 0.5f * std::min({he.x, he.y, he.z})));
      built = std::move(box);
      break;
    }
    case ShapeType::sphere:
      built = std::make_unique<btSphereShape>(std::max(d.radius, 0.0f));
      break;
    case ShapeType::capsule: {
      const float radius = std::max(d.radius, 0.0f);
      // The height includes both round caps, while Bullet wants only the part between them: height
      // 2 with radius 0.5 gives 1. A height below the diameter gives 0, which leaves a sphere.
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
      // Leftover indices are dropped: 8 indices give 2 triangles, and 6 are copied. The range
      // check still covers all 8, so a bad leftover index also leaves the shape without geometry.
      const size_t triangles = d.indices.size() / 3;
      bool valid = triangles > 0 && !d.vertices.empty();
      for (uint32_t index : d.indices) valid = valid && index < d.vertices.size();
      if (!valid) break;  // no geometry: the shape exists but collides with nothing
      for (const glm::vec3& v : d.vertices) {
        s.meshVertices.insert(s.meshVertices.end(), {v.x, v.y, v.z});
      }
      s.meshIndices.assign(d.indices.begin(), d.indices.begin() + triangles * 3);
      // Bullet keeps these pointers and copies nothing, so the two vectors and this array must
      // stay unchanged for as long as the mesh shape is in use. Strides are in bytes.
      s.meshArray = std::make_unique<btTriangleIndexVertexArray>(
          int(triangles), s.meshIndices.data(), int(3 * sizeof(int)), int(d.vertices.size()),
          s.meshVertices.data(), int(3 * sizeof(btScalar)));
      built = std::make_unique<btBvhTriangleMeshShape>(s.meshArray.get(), true);
      break;
    }
  }
  if (built) {
    built->setUserIndex(int(s.id));
    // childrenChanged uses this pointer to get from a compound child back to its record.
    built->setUserPointer(&s);
  }
  s.shape = std::move(built);
}

void PhysicsWorld::Impl::removeShapeObject(ShapeRec& s) {
  if (s.inWorld) world.removeCollisionObject(s.object.get());
  s.inWorld = false;
}

// The stored pose is relative to the body when there is one, and a world pose otherwise.
Pose PhysicsWorld::Impl::shapeWorldPose(const ShapeRec& s) const {
  if (const BodyRec* b = s.bodyRec) return compose(toPose(b->rb->getWorldTransform()), s.pose);
  return s.pose;
}

// Puts the shape's own collision object (static shapes and triggers) into the world as its
// current settings say; solids on a body are handled by rebuildBody.
void PhysicsWorld::Impl::refreshShapeObject(ShapeRec& s) {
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
  // The object may be reused from an earlier call, so flags of its former role are cleared first.
  // With a body it becomes kinematic, because it is moved along; without one it is static.
  int flags = o.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                        btCollisionObject::CF_NO_CONTACT_RESPONSE);
  flags |= s.body != 0 ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (s.desc.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o.setCollisionFlags(flags);
  // Triggers stay awake so a resting body inside them keeps reporting "stay".
  o.forceActivationState(s.desc.isTrigger ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  // Must precede the add, which computes the broadphase bounds from this transform.
  o.setWorldTransform(toBt(shapeWorldPose(s)));
  world.addCollisionObject(&o);
  s.inWorld = true;
  aabbsStale = true;
  if (shapeParked(s)) hide(o, s.parkingSlot);
}

// After a solid child joined or left the compound in place: the body's layers, its collision
// shape (the placeholder while it has no solid child), mass properties and pairs.
void PhysicsWorld::Impl::childrenChanged(BodyRec& b) {
  b.solidLayers = 0;
  b.solidRows = 0;
  for (int i = 0; i < b.compound->getNumChildShapes(); ++i) {
    auto* child = static_cast<const ShapeRec*>(b.compound->getChildShape(i)->getUserPointer());
    // One bit per layer, so children on layers 1 and 3 give 2 | 8 = 10. Layers must lie in 0 to 31
    // for the shift to be valid.
    b.solidLayers |= 1u << child->desc.layer;
    b.solidRows |= layers.row(child->desc.layer);
  }
  b.compound->recalculateLocalAabb();
  btCollisionShape* used = b.compound->getNumChildShapes() > 0 ? static_cast<btCollisionShape*>(b.compound.get())
                                                              : b.placeholder.get();
  // Saved so that a change of children does not disturb the motion of a dynamic body.
  const btVector3 linear = b.rb->getLinearVelocity();
  const btVector3 angular = b.rb->getAngularVelocity();
  b.rb->setCollisionShape(used);
  configureBody(b);
  if (!b.kinematicInLibrary()) {
    b.rb->setLinearVelocity(linear);
    b.rb->setAngularVelocity(angular);
  }
  if (b.parked) return;  // its pairs were dropped when it was parked
  repair(*b.rb);
}

// Works in place, without taking the body out of the world. The child is found by the address of
// its shape, so this has to run before buildGeometry replaces s.shape.
void PhysicsWorld::Impl::removeChild(BodyRec& b, const ShapeRec& s) {
  if (b.compound == nullptr || !compoundHolds(b, s)) return;
  b.compound->removeChildShape(s.shape.get());
  childrenChanged(b);
}

// Unlike rebuildBody, this does not test for triggers or parked shapes, so the caller must pass
// only solids that take part. Before the first rebuildBody there is no compound and the call does
// nothing.
void PhysicsWorld::Impl::addChild(BodyRec& b, const ShapeRec& s) {
  if (b.compound == nullptr || s.shape == nullptr || compoundHolds(b, s)) return;
  b.compound->addChildShape(toBt(s.pose), s.shape.get());
  childrenChanged(b);
}

bool PhysicsWorld::Impl::compoundHolds(const BodyRec& b, const ShapeRec& s) const {
  if (b.compound == nullptr) return false;
  for (int i = 0; i < b.compound->getNumChildShapes(); ++i) {
    if (b.compound->getChildShape(i) == s.shape.get()) return true;
  }
  return false;
}

// The rigid body itself is kept, so its transform and velocities survive a removal.
void PhysicsWorld::Impl::removeBody(BodyRec& b) {
  if (b.inWorld) world.removeRigidBody(b.rb.get());
  b.inWorld = false;
}

void PhysicsWorld::Impl::applyGravity(BodyRec& b) {
  // Without this flag, addRigidBody would overwrite the body's gravity with the world's.
  b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  // setGravity scales by the current mass, so configureBody sets the mass first.
  b.rb->setGravity(b.desc.useGravity && !b.kinematicInLibrary() ? toBt(gravity) : btVector3(0, 0, 0));
}

void PhysicsWorld::Impl::applyFactors(BodyRec& b) {
  const glm::bvec3& p = b.desc.freezePosition;
  const glm::bvec3& r = b.desc.freezeRotation;
  // A frozen axis gets factor 0: freezing only y gives (1, 0, 1).
  b.rb->setLinearFactor(btVector3(p.x ? 0 : 1, p.y ? 0 : 1, p.z ? 0 : 1));
  b.rb->setAngularFactor(btVector3(r.x ? 0 : 1, r.y ? 0 : 1, r.z ? 0 : 1));
}

// Rebuilds the compound from the solid shapes and puts the body back into the world. Removing
// and adding again drops the library's cached pairs, which is what a changed shape needs; our
// own pair list survives, so overlaps that still hold carry on as "stay".
void PhysicsWorld::Impl::rebuildBody(BodyRec& b) {
  // The description's pose counts only for the first build; later the simulated state is carried
  // over.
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
  // Bullet needs a shape to add a body and compute its inertia, so a body without solids uses this
  // small sphere.
  if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.05f);
  btCollisionShape* used = compound->getNumChildShapes() > 0 ? static_cast<btCollisionShape*>(compound.get())
                                                           : b.placeholder.get();
  // Created once and reused, so pointers to the rigid body outlast rebuilds. The mass and inertia
  // given here are provisional; configureBody sets the real ones.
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
  // Bullet derives a kinematic body's velocity from the difference between these two transforms.
  // Left alone, a new body would seem to have jumped here from the origin.
  b.rb->setInterpolationWorldTransform(transform);
  // Comes before the add, because Bullet sorts bodies into static and non-static ones by their
  // flags at that moment.
  configureBody(b);
  world.addRigidBody(b.rb.get());
  b.inWorld = true;
  if (!b.kinematicInLibrary()) {
    b.rb->setLinearVelocity(linear);
    b.rb->setAngularVelocity(angular);
  }
  aabbsStale = true;
  if (b.parked) hide(*b.rb, b.parkingSlot);
}

// Mass, inertia, flags, activation, damping, locks and gravity as the body's settings say.
void PhysicsWorld::Impl::configureBody(BodyRec& b) {
  const btCollisionShape* used = b.rb->getCollisionShape();
  int flags = b.rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b.kinematicInLibrary()) {
    // Zero mass makes Bullet mark the body static. The next line writes back flags read before
    // that, which removes the mark and leaves the body kinematic only.
    b.rb->setMassProps(0.0f, btVector3(0, 0, 0));
    b.rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    b.rb->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    // Bullet treats zero mass as static, so a dynamic body gets a lower limit.
    const float mass = std::max(b.desc.mass, kMinMass);
    btVector3 inertia(0, 0, 0);
    used->calculateLocalInertia(mass, inertia);
    b.rb->setCollisionFlags(flags);
    b.rb->setMassProps(mass, inertia);
    // Forced, because a plain setActivationState cannot leave DISABLE_DEACTIVATION when a body
    // stops being kinematic.
    b.rb->forceActivationState(ACTIVE_TAG);
    b.rb->setDeactivationTime(0);
  }
  // setMassProps changes only the local inertia; this derives the world one from the current
  // rotation, so the transform must already be set.
  b.rb->updateInertiaTensor();
  b.rb->setDamping(b.desc.linearDamping, b.desc.angularDamping);
  applyFactors(b);
  applyGravity(b);
}

void PhysicsWorld::Impl::queueMove(BodyRec& b) {
  // However often a body moves, it is listed once while the flag is set.
  if (b.moveQueued) return;
  b.moveQueued = true;
  movedBodies.push_back(&b);
}

// Gives a record a fresh id, as a newly created one would get. Map nodes are moved, not made.
ShapeId PhysicsWorld::Impl::rekeyShape(ShapeRec& s) {
  // Extraction needs the old id, so it comes before the change. The record keeps its address, so
  // user pointers stay valid and only copies of the id need updating.
  auto node = shapes.extract(s.id);
  const ShapeId old = s.id;
  s.id = nextShape++;
  node.key() = s.id;
  shapes.insert(std::move(node));
  if (s.shape) s.shape->setUserIndex(int(s.id));
  if (s.object) s.object->setUserIndex(int(s.id));
  // Replaced in place, which keeps the order in which rebuildBody adds the children.
  if (s.bodyRec != nullptr) std::replace(s.bodyRec->shapes.begin(), s.bodyRec->shapes.end(), old, s.id);
  return s.id;
}

BodyId PhysicsWorld::Impl::rekeyBody(BodyRec& b) {
  auto node = bodies.extract(b.id);
  b.id = nextBody++;
  node.key() = b.id;
  bodies.insert(std::move(node));
  b.rb->setUserIndex(int(b.id));
  movers.reorder();
  for (ShapeId id : b.shapes) {
    // bodyRec still points to the same record, so only the id changes.
    if (ShapeRec* s = shape(id)) s->body = b.id;
  }
  return b.id;
}

}  // namespace engine::physics
