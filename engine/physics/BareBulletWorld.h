#pragma once
// The yardstick for the physics benchmarks: the same bodies and volumes in a plain Bullet world,
// set up the way one would without our layer filtering. Every trigger meets everything its
// bounds touch and its overlaps are read from the narrow phase each step, which is the least a
// trigger system has to do. Not used by the game.
#include <memory>

#include "engine/physics/PhysicsTypes.h"

namespace engine::physics {

class BareBulletWorld {
 public:
  BareBulletWorld();
  ~BareBulletWorld();
  BareBulletWorld(const BareBulletWorld&) = delete;
  BareBulletWorld& operator=(const BareBulletWorld&) = delete;

  void addStatic(const ShapeDesc& shape, const Pose& pose);
  // A body with one solid shape at its origin; returns its index.
  int addBody(const BodyDesc& body, const ShapeDesc& shape);
  // A trigger volume following a body (index), or static with body -1.
  void addTrigger(const ShapeDesc& shape, int body, const Pose& pose);
  void setVelocity(int body, const glm::vec3& velocity);
  void movePosition(int body, const glm::vec3& position);
  glm::vec3 position(int body) const;

  void setSolverIterations(int iterations);  // the library's default is 10
  void step(float dt);
  int triggerOverlaps() const;  // trigger pairs that overlapped in the last step
  int overlappingPairCount() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::physics
