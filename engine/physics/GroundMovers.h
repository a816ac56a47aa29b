#pragma once
// Private to engine/physics: bodies that walk on the ground without the library's solver.
//
// A ground mover falls as an ordinary dynamic body until it stands on a solid shape; from then on
// it is kinematic to the library (triggers and dynamic bodies still meet it, the solver never
// touches it) and this class moves it each step by its horizontal velocity at a fixed height. Its
// footprint is a circle (the largest half side of its solid shapes' bounds): it is pushed out of
// static and kinematic solid shapes exactly (a box's rectangle, a sphere's circle), and movers
// that overlap are pushed apart, the lighter one further. A mover whose ground is gone, that is
// teleported off its height or pushed upward falls again as a dynamic body and lands anew.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/PhysicsWorld.h"

class btCollisionObject;
class btCollisionShape;

namespace engine::physics {

struct BodyRec;

class GroundMovers {
 public:
  // A solid shape near a mover: a shape's own object, or one child of a kinematic body's compound.
  struct Found {
    const btCollisionShape* shape = nullptr;
    const btCollisionObject* object = nullptr;
    int child = -1;  // index in the body's compound, -1 for a shape's own object
  };

  void add(BodyRec& body);
  void remove(BodyRec& body);
  void reorder() { sorted_ = false; }  // a mover's id changed

  // Before the library's step: airborne movers that stand on something land, landed ones whose
  // ground has gone fall, and the landed ones walk by dt, pushed apart and out of solid shapes.
  void step(float dt, PhysicsWorld::Impl& world);

 private:
  struct Walker {
    BodyRec* body = nullptr;
    glm::vec2 from{0.0f};    // footprint centre (x, z) before the step
    glm::vec2 at{0.0f};      // and where the step takes it
    glm::vec2 offset{0.0f};  // footprint centre minus the body origin
    float radius = 0.0f;
    float bottom = 0.0f;     // world y of its lowest and highest solid point
    float top = 0.0f;
    float weight = 0.0f;     // share of an overlap it takes: the other's mass over both
  };
  void land(PhysicsWorld::Impl& world);
  void walk(float dt, PhysicsWorld::Impl& world);
  void separate();
  // The static and kinematic solid shapes (not movers) in the box that `self` meets, into near_.
  void gather(const glm::vec3& low, const glm::vec3& high, const BodyRec& self, PhysicsWorld::Impl& world);
  // Pushes the walker out of the solids in near_; false when none of them holds it up.
  bool pushOut(Walker& w) const;

  std::vector<BodyRec*> movers_;  // by id once sorted
  bool sorted_ = true;
  std::vector<Walker> walkers_;   // this step's landed movers (buffers kept for their capacity)
  std::vector<uint32_t> byX_;
  std::vector<Found> near_;
};

}  // namespace engine::physics
