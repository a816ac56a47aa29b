#include "engine/physics/PhysicsWorldImpl.h"

#include <cmath>

#include "engine/util/Assert.h"

namespace engine::physics {

namespace {
// A landed mover told to rise faster than this (units per second) leaves the ground.
constexpr float kTakeOffSpeed = 0.5f;
// A landed mover teleported further than this from its height (world units) falls again.
constexpr float kHeightTolerance = 0.05f;
}  // namespace

// ---- public -------------------------------------------------------------------------------
// A body or shape id that this world never handed out, or one destroyed since, is the caller's
// bug: asserted at the entry point. A release build ignores the call (a query answers zero).

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

const LayerMatrix& PhysicsWorld::layers() const { return impl_->layers; }

void PhysicsWorld::setLayers(const LayerMatrix& layers) {
  if (layers == impl_->layers) return;
  impl_->layers = layers;
  impl_->movers.solidsChanged();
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

bool PhysicsWorld::restartIfEmpty() {
  if (!impl_->bodies.empty() || !impl_->shapes.empty()) return false;
  const LayerMatrix layers = impl_->layers;
  const glm::vec3 gravity = impl_->gravity;
  impl_.reset();  // the library's objects go before new ones are made
  impl_ = std::make_unique<Impl>();
  impl_->layers = layers;
  impl_->gravity = gravity;
  impl_->world.setGravity(toBt(gravity));
  return true;
}

BodyId PhysicsWorld::createBody(const BodyDesc& desc) {
  auto record = std::make_unique<BodyRec>();
  record->id = impl_->nextBody++;
  record->desc = desc;
  BodyRec& b = *record;
  impl_->bodies.emplace(b.id, std::move(record));
  impl_->rebuildBody(b);
  impl_->syncMover(b);
  return b.id;
}

void PhysicsWorld::destroyBody(BodyId id) {
  BodyRec* b = impl_->body(id);
  KESTRUNE_ASSERT(b != nullptr, "unknown body id");
  if (b == nullptr) return;
  if (!b->triggers.empty()) impl_->triggerBodiesStale = true;  // the list holds it
  if (b->moveQueued) std::erase(impl_->movedBodies, b);
  impl_->movers.remove(*b);
  impl_->solidsMayChange(*b);  // its shapes stay as static ones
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
  KESTRUNE_ASSERT(b != nullptr, "unknown body id");
  return b ? toPose(b->rb->getWorldTransform()) : Pose{};
}

void PhysicsWorld::setBodyPose(BodyId id, const Pose& pose) {
  BodyRec* b = impl_->body(id);
  KESTRUNE_ASSERT(b != nullptr, "unknown body id");
  if (b == nullptr) return;
  const btTransform t = toBt(pose);
  b->rb->setWorldTransform(t);
  b->rb->setInterpolationWorldTransform(t);
  b->rb->activate(true);
  b->movePosition.reset();
  b->moveRotation.reset();
  b->moverSettled = false;
  impl_->solidsMayChange(*b);
  if (b->landed && std::abs(pose.position.y - b->groundY) > kHeightTolerance) {
    impl_->setLanded(*b, false, {b->walk.x, 0.0f, b->walk.y});
  }
  impl_->syncTriggers(*b);
  impl_->aabbsStale = true;
}

void PhysicsWorld::movePosition(BodyId id, const glm::vec3& position) {
  BodyRec* b = impl_->body(id);
  KESTRUNE_ASSERT(b != nullptr, "unknown body id");
  if (b != nullptr) {
    b->movePosition = position;
    impl_->queueMove(*b);
  }
}

void PhysicsWorld::moveRotation(BodyId id, const glm::quat& rotation) {
  BodyRec* b = impl_->body(id);
  KESTRUNE_ASSERT(b != nullptr, "unknown body id");
  if (b != nullptr) {
    b->moveRotation = glm::normalize(rotation);
    impl_->queueMove(*b);
  }
}

glm::vec3 PhysicsWorld::velocity(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  KESTRUNE_ASSERT(b != nullptr, "unknown body id");
  if (b != nullptr && b->landed) return {b->walk.x, 0.0f, b->walk.y};
  return b ? toGlm(b->rb->getLinearVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::setVelocity(BodyId id, const glm::vec3& velocity) {
  BodyRec* b = impl_->body(id);
  KESTRUNE_ASSERT(b != nullptr, "unknown body id");
  if (b == nullptr || b->desc.isKinematic) return;  // a kinematic body's velocity follows its moves
  if (b->landed) {
    const glm::vec3 allowed = velocity * toGlm(b->rb->getLinearFactor());
    b->walk = {allowed.x, allowed.z};
    if (allowed.y > kTakeOffSpeed) impl_->setLanded(*b, false, allowed);
    return;
  }
  b->rb->setLinearVelocity(toBt(velocity) * b->rb->getLinearFactor());
  b->rb->activate(true);
}

glm::vec3 PhysicsWorld::angularVelocity(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  KESTRUNE_ASSERT(b != nullptr, "unknown body id");
  return b ? toGlm(b->rb->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::setAngularVelocity(BodyId id, const glm::vec3& velocity) {
  BodyRec* b = impl_->body(id);
  KESTRUNE_ASSERT(b != nullptr, "unknown body id");
  if (b == nullptr || b->desc.isKinematic) return;
  if (b->landed) impl_->setLanded(*b, false, {b->walk.x, 0.0f, b->walk.y});
  b->rb->setAngularVelocity(toBt(velocity) * b->rb->getAngularFactor());
  b->rb->activate(true);
}

void PhysicsWorld::addForce(BodyId id, const glm::vec3& force, ForceMode mode) {
  BodyRec* b = impl_->body(id);
  KESTRUNE_ASSERT(b != nullptr, "unknown body id");
  if (b == nullptr || b->desc.isKinematic) return;
  if (b->landed) impl_->setLanded(*b, false, {b->walk.x, 0.0f, b->walk.y});  // a push hands it to the library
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
  KESTRUNE_ASSERT(b != nullptr, "unknown body id");
  if (b == nullptr || b->desc.isKinematic) return;
  if (b->landed) impl_->setLanded(*b, false, {b->walk.x, 0.0f, b->walk.y});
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
  KESTRUNE_ASSERT(b != nullptr, "unknown body id");
  return b && b->desc.isKinematic;
}

void PhysicsWorld::setKinematic(BodyId id, bool kinematic) {
  BodyRec* b = impl_->body(id);
  KESTRUNE_ASSERT(b != nullptr, "unknown body id");
  if (b == nullptr || b->desc.isKinematic == kinematic) return;
  b->desc.isKinematic = kinematic;
  b->landed = false;  // a kinematic body is moved by code; a mover made dynamic again lands anew
  impl_->solidsMayChange(*b);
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
  KESTRUNE_ASSERT(b != nullptr, "unknown body id");
  return b ? b->desc.mass : 0.0f;
}

void PhysicsWorld::setMass(BodyId id, float mass) {
  BodyRec* b = impl_->body(id);
  KESTRUNE_ASSERT(b != nullptr, "unknown body id");
  if (b == nullptr || b->desc.mass == mass) return;
  b->desc.mass = mass;
  impl_->configureBody(*b);
}

bool PhysicsWorld::useGravity(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  KESTRUNE_ASSERT(b != nullptr, "unknown body id");
  return b && b->desc.useGravity;
}

void PhysicsWorld::setUseGravity(BodyId id, bool useGravity) {
  BodyRec* b = impl_->body(id);
  KESTRUNE_ASSERT(b != nullptr, "unknown body id");
  if (b == nullptr) return;
  b->desc.useGravity = useGravity;
  impl_->applyGravity(*b);
  b->rb->activate(true);
}

void PhysicsWorld::setFreeze(BodyId id, glm::bvec3 position, glm::bvec3 rotation) {
  BodyRec* b = impl_->body(id);
  KESTRUNE_ASSERT(b != nullptr, "unknown body id");
  if (b == nullptr) return;
  b->desc.freezePosition = position;
  b->desc.freezeRotation = rotation;
  impl_->applyFactors(*b);
  // Velocity already gained along a newly locked axis goes too.
  b->rb->setLinearVelocity(b->rb->getLinearVelocity() * b->rb->getLinearFactor());
  b->rb->setAngularVelocity(b->rb->getAngularVelocity() * b->rb->getAngularFactor());
}

void PhysicsWorld::setGroundMover(BodyId id, bool groundMover) {
  BodyRec* b = impl_->body(id);
  KESTRUNE_ASSERT(b != nullptr, "unknown body id");
  if (b == nullptr || b->desc.groundMover == groundMover) return;
  b->desc.groundMover = groundMover;
  impl_->syncMover(*b);
}

bool PhysicsWorld::isLanded(BodyId id) const {
  const BodyRec* b = impl_->body(id);
  return b != nullptr && b->landed;
}

void PhysicsWorld::Impl::syncMover(BodyRec& b) {
  if (b.desc.groundMover) {
    movers.add(b);
    return;
  }
  movers.remove(b);
  if (b.landed) setLanded(b, false, {b.walk.x, 0.0f, b.walk.y});
}

void PhysicsWorld::setDamping(BodyId id, float linear, float angular) {
  BodyRec* b = impl_->body(id);
  KESTRUNE_ASSERT(b != nullptr, "unknown body id");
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
  KESTRUNE_ASSERT(bodyId == 0 || b != nullptr, "unknown body id");
  KESTRUNE_ASSERT(desc.type != ShapeType::mesh || b == nullptr, "triangle meshes are static only");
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
  impl_->solidMayChange(s);
  return s.id;
}

void PhysicsWorld::destroyShape(ShapeId id) {
  ShapeRec* s = impl_->shape(id);
  KESTRUNE_ASSERT(s != nullptr, "unknown shape id");
  if (s == nullptr) return;
  impl_->solidMayChange(*s);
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
  KESTRUNE_ASSERT(s != nullptr, "unknown shape id");
  if (s == nullptr) return;
  impl_->solidMayChange(*s);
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
    KESTRUNE_ASSERT(false, "triangle meshes are static only");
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
  KESTRUNE_ASSERT(s != nullptr, "unknown shape id");
  layer = std::clamp(layer, 0, LayerMatrix::kLayerCount - 1);
  if (s == nullptr || s->desc.layer == layer) return;
  s->desc.layer = layer;
  impl_->solidMayChange(*s);
  BodyRec* b = impl_->body(s->body);
  if (b != nullptr && !s->desc.isTrigger) impl_->rebuildBody(*b);
  impl_->refreshShapeObject(*s);
}

void PhysicsWorld::setShapePose(ShapeId id, const Pose& pose) {
  ShapeRec* s = impl_->shape(id);
  KESTRUNE_ASSERT(s != nullptr, "unknown shape id");
  if (s == nullptr) return;
  // A sphere that only turned about its centre covers the same space: its placement in the
  // simulation stands (a turret's range sphere turns with the turret every step).
  const bool onlyTurned = s->desc.type == ShapeType::sphere && pose.position == s->pose.position;
  s->pose = pose;
  impl_->solidMayChange(*s);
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
  KESTRUNE_ASSERT(s != nullptr, "unknown shape id");
  if (s == nullptr) return;
  BodyRec* next = impl_->body(bodyId);
  KESTRUNE_ASSERT(bodyId == 0 || next != nullptr, "unknown body id");
  if (s->desc.type == ShapeType::mesh) next = nullptr;
  impl_->solidMayChange(*s);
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
  KESTRUNE_ASSERT(s != nullptr, "unknown shape id");
  return s ? s->body : 0;
}

bool PhysicsWorld::isTrigger(ShapeId id) const {
  const ShapeRec* s = impl_->shape(id);
  KESTRUNE_ASSERT(s != nullptr, "unknown shape id");
  return s && s->desc.isTrigger;
}

int PhysicsWorld::shapeLayer(ShapeId id) const {
  const ShapeRec* s = impl_->shape(id);
  KESTRUNE_ASSERT(s != nullptr, "unknown shape id");
  return s ? s->desc.layer : 0;
}

Pose PhysicsWorld::shapeWorldPose(ShapeId id) const {
  const ShapeRec* s = impl_->shape(id);
  KESTRUNE_ASSERT(s != nullptr, "unknown shape id");
  return s ? impl_->shapeWorldPose(*s) : Pose{};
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
    if (!b->kinematicInLibrary()) b->rb->setInterpolationWorldTransform(t);
    b->moverSettled = false;
    w.solidsMayChange(*b);
    b->rb->activate(true);
    b->movePosition.reset();
    b->moveRotation.reset();
  }
  w.movedBodies.clear();
  w.movers.step(dt, w);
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

int PhysicsWorld::bodyCount() const { return int(impl_->bodies.size()); }

int PhysicsWorld::shapeCount() const { return int(impl_->shapes.size()); }

}  // namespace engine::physics
