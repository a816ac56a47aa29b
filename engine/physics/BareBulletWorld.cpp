/*
 * Builds a Bullet world from engine descriptions, with one Impl owning every shape, buffer and
 * object the world points to. Nothing is removed before destruction, so the index addBody returns
 * stays valid, and a trigger can follow only a body added before it. Each step carries the
 * following triggers to their bodies, simulates once, then counts the touching trigger manifolds;
 * triggerOverlaps returns that count until the next step.
 */
#include "engine/physics/BareBulletWorld.h"

#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/LibraryAllocations.h"

namespace engine::physics {

namespace {
btVector3 toBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
btTransform toBt(const Pose& p) {
  return btTransform(btQuaternion(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w), toBt(p.position));
}
}  // namespace

struct BareBulletWorld::Impl {
  // First member: the library's allocations are routed before any of them is made.
  struct Routed {
    Routed() { routeLibraryAllocations(); }
  } routed;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  // Built from pointers to the four members above, so it has to be declared after them and is
  // destroyed before them.
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btTriangleIndexVertexArray>> meshes;
  std::vector<std::vector<btScalar>> meshVertices;
  std::vector<std::vector<int>> meshIndices;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  struct Trigger {
    std::unique_ptr<btCollisionObject> object;
    int body;
    btTransform local;
  };
  std::vector<Trigger> triggers;
  int overlaps = 0;

  btCollisionShape* makeShape(const ShapeDesc& d) {
    std::unique_ptr<btCollisionShape> shape;
    switch (d.type) {
      case ShapeType::box: shape = std::make_unique<btBoxShape>(toBt(d.halfExtents)); break;
      case ShapeType::sphere: shape = std::make_unique<btSphereShape>(d.radius); break;
      // Bullet's capsule height spans only the cap centres, while d.height includes the caps:
      // radius 0.5 and height 2 give 1. Heights below the diameter clamp to 0, a sphere.
      case ShapeType::capsule: shape = std::make_unique<btCapsuleShape>(d.radius, std::max(d.height - 2 * d.radius, 0.0f)); break;
      case ShapeType::mesh: {
        auto& v = meshVertices.emplace_back();
        for (const glm::vec3& p : d.vertices) v.insert(v.end(), {p.x, p.y, p.z});
        auto& i = meshIndices.emplace_back(d.indices.begin(), d.indices.end());
        // The array keeps pointers into v and i instead of copying them. When the outer vectors
        // grow, the inner ones are moved and their buffers stay put, but a stored buffer must not
        // be resized.
        meshes.push_back(std::make_unique<btTriangleIndexVertexArray>(int(i.size() / 3), i.data(), int(3 * sizeof(int)),
                                                                      int(d.vertices.size()), v.data(),
                                                                      int(3 * sizeof(btScalar))));
        shape = std::make_unique<btBvhTriangleMeshShape>(meshes.back().get(), true);
        break;
      }
    }
    shapes.push_back(std::move(shape));
    return shapes.back().get();
  }
};

BareBulletWorld::BareBulletWorld() : impl_(std::make_unique<Impl>()) {
  impl_->world.setGravity(btVector3(0, -9.81f, 0));
}

BareBulletWorld::~BareBulletWorld() {
  // The objects are declared after the world and would be freed first, so they are taken out here
  // before the world can meet dangling pointers.
  for (auto& t : impl_->triggers) impl_->world.removeCollisionObject(t.object.get());
  for (auto& b : impl_->bodies) impl_->world.removeRigidBody(b.get());
  for (auto& s : impl_->statics) impl_->world.removeCollisionObject(s.get());
}

void BareBulletWorld::addStatic(const ShapeDesc& shape, const Pose& pose) {
  auto object = std::make_unique<btCollisionObject>();
  object->setCollisionShape(impl_->makeShape(shape));
  object->setWorldTransform(toBt(pose));
  // The mask leaves out the static bit, so statics never pair with each other but still meet
  // bodies and triggers.
  impl_->world.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                                  btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
  impl_->statics.push_back(std::move(object));
}

int BareBulletWorld::addBody(const BodyDesc& body, const ShapeDesc& shape) {
  btCollisionShape* s = impl_->makeShape(shape);
  // Bullet treats zero mass as immovable, so a kinematic body ignores the mass it was given and
  // needs no inertia.
  const float mass = body.isKinematic ? 0.0f : body.mass;
  btVector3 inertia(0, 0, 0);
  if (mass > 0) s->calculateLocalInertia(mass, inertia);
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, s, inertia);
  info.m_startWorldTransform = toBt(body.pose);
  auto rb = std::make_unique<btRigidBody>(info);
  if (body.isKinematic) {
    rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    rb->setActivationState(DISABLE_DEACTIVATION);
  }
  const glm::bvec3 p = body.freezePosition;
  const glm::bvec3 r = body.freezeRotation;
  rb->setLinearFactor(btVector3(p.x ? 0 : 1, p.y ? 0 : 1, p.z ? 0 : 1));
  rb->setAngularFactor(btVector3(r.x ? 0 : 1, r.y ? 0 : 1, r.z ? 0 : 1));
  impl_->world.addRigidBody(rb.get());
  // Has to follow addRigidBody, which gives a dynamic body the world's gravity and would overwrite
  // the zero.
  if (!body.useGravity) rb->setGravity(btVector3(0, 0, 0));
  impl_->bodies.push_back(std::move(rb));
  return int(impl_->bodies.size()) - 1;
}

void BareBulletWorld::addTrigger(const ShapeDesc& shape, int body, const Pose& pose) {
  auto object = std::make_unique<btCollisionObject>();
  object->setCollisionShape(impl_->makeShape(shape));
  object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT);
  // Bullet skips a pair when both objects are inactive; a trigger kept awake is still tested
  // against a sleeping body.
  object->setActivationState(DISABLE_DEACTIVATION);
  const btTransform local = toBt(pose);
  object->setWorldTransform(body >= 0 ? impl_->bodies[size_t(body)]->getWorldTransform() * local : local);
  impl_->world.addCollisionObject(object.get(), btBroadphaseProxy::SensorTrigger, btBroadphaseProxy::AllFilter);
  impl_->triggers.push_back({std::move(object), body, local});
}

void BareBulletWorld::setSolverIterations(int iterations) {
  impl_->world.getSolverInfo().m_numIterations = iterations;
}

void BareBulletWorld::setVelocity(int body, const glm::vec3& velocity) {
  btRigidBody& rb = *impl_->bodies[size_t(body)];
  // The factor is 0 on frozen axes, so (3, 5, 0) with y frozen becomes (3, 0, 0).
  rb.setLinearVelocity(toBt(velocity) * rb.getLinearFactor());
  rb.activate(true);
}

void BareBulletWorld::movePosition(int body, const glm::vec3& position) {
  btRigidBody& rb = *impl_->bodies[size_t(body)];
  btTransform t = rb.getWorldTransform();
  t.setOrigin(toBt(position));
  rb.setWorldTransform(t);
  // Bullet derives a kinematic body's velocity from the gap between these two transforms; setting
  // both makes the move a teleport without velocity.
  rb.setInterpolationWorldTransform(t);
  rb.activate(true);
}

glm::vec3 BareBulletWorld::position(int body) const {
  const btVector3& p = impl_->bodies[size_t(body)]->getWorldTransform().getOrigin();
  return {p.x(), p.y(), p.z()};
}

void BareBulletWorld::step(float dt) {
  // Bullet detects collisions before it moves the bodies, so trigger and body are both tested at
  // their poses from the start of the step.
  for (auto& t : impl_->triggers) {
    if (t.body >= 0) t.object->setWorldTransform(impl_->bodies[size_t(t.body)]->getWorldTransform() * t.local);
  }
  // Zero substeps makes Bullet advance once by exactly dt, with no fixed-step accumulation.
  impl_->world.stepSimulation(dt, 0, dt);
  // What any trigger system must do at the least: look at the narrow phase of every trigger pair.
  int overlaps = 0;
  for (int i = 0; i < impl_->dispatcher.getNumManifolds(); ++i) {
    const btPersistentManifold* m = impl_->dispatcher.getManifoldByIndexInternal(i);
    const bool trigger = !m->getBody0()->hasContactResponse() || !m->getBody1()->hasContactResponse();
    if (!trigger) continue;
    for (int c = 0; c < m->getNumContacts(); ++c) {
      // Manifolds can also hold points that are still slightly apart; only a distance of zero or
      // less counts. The break counts a pair once, even with four touching points.
      if (m->getContactPoint(c).getDistance() <= 0) {
        ++overlaps;
        break;
      }
    }
  }
  impl_->overlaps = overlaps;
}

int BareBulletWorld::triggerOverlaps() const { return impl_->overlaps; }

int BareBulletWorld::overlappingPairCount() const {
  return impl_->world.getPairCache()->getNumOverlappingPairs();
}

}  // namespace engine::physics
