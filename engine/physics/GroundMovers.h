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

#include <LinearMath/btTransform.h>

class btCollisionShape;

namespace engine::physics {

struct BodyRec;

class GroundMovers {
 public:
  // A static solid shape, or a solid shape of a kinematic body that is no mover, where it stands.
  struct Solid {
    const btCollisionShape* shape = nullptr;
    btTransform transform;
    btVector3 low;   // its bounds
    btVector3 high;
    int layer = 0;
    uint32_t seen = 0;  // the search that last listed it
  };

  void add(BodyRec& body);
  void remove(BodyRec& body);
  void reorder() { sorted_ = false; }  // a mover's id changed
  // A static or kinematic solid shape came, went, moved or changed: the solids are listed again
  // before the next step's walk.
  void solidsChanged() { solidsStale_ = true; }
  // A shape may have come, gone, moved or changed: checked at the next step, where only one that
  // is or was among the solids has them listed again (a bullet's box, on a body that turns
  // kinematic as it hits and dynamic as it flies again, never is one by then).
  void shapeChanged(ShapeId shape) { changed_.push_back(shape); }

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
  // Lists the solids and files them in a grid of cells on the ground.
  void listSolids(PhysicsWorld::Impl& world);
  // The solids whose bounds meet the box and whose layers `self` meets, into near_.
  void gather(const glm::vec3& low, const glm::vec3& high, const BodyRec& self);
  // Pushes the walker out of the solids in near_; false when none of them holds it up.
  bool pushOut(Walker& w) const;

  std::vector<BodyRec*> movers_;  // by id once sorted
  bool sorted_ = true;
  std::vector<Walker> walkers_;   // this step's landed movers (buffers kept for their capacity)
  std::vector<uint32_t> byX_;
  std::vector<const Solid*> near_;
  std::vector<Solid> solids_;
  std::vector<ShapeId> changed_;  // told of by shapeChanged since the last step
  std::vector<ShapeId> listed_;   // the shapes of solids_, ascending
  bool solidsStale_ = true;
  uint32_t search_ = 0;
  std::vector<uint32_t> everywhere_;   // solids too large for the cells (the ground)
  std::vector<uint32_t> cellStart_;    // solids of cell i: cellItems_[cellStart_[i] .. cellStart_[i + 1])
  std::vector<uint32_t> cellItems_;
  std::vector<uint32_t> cellFill_;
  glm::vec2 gridLow_{0.0f};
  float cellSize_ = 8.0f;
  int cellsX_ = 0;
  int cellsZ_ = 0;
};

}  // namespace engine::physics
