#pragma once
// Drives the animation controllers of a World: once a frame, in creation order, each enabled
// controller advances by the frame time and hands its root motion to its entity.
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/System.h"

namespace engine {

class AnimationController;

class AnimationSystem : public System {
 public:
  explicit AnimationSystem(World& world) : System(world) {}

  void animate(float dt) override;

  // Controllers join on creation (AnimationController::onCreate adds the system when missing).
  void add(AnimationController& controller);
  size_t controllerCount() const;  // live ones

 private:
  std::vector<Ref<AnimationController>> controllers_;
};

}  // namespace engine
