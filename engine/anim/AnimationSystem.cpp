#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/AnimationController.h"
#include "engine/core/Entity.h"

namespace engine {

void AnimationSystem::add(AnimationController& controller) { controllers_.emplace_back(&controller); }

size_t AnimationSystem::controllerCount() const {
  return static_cast<size_t>(
      std::count_if(controllers_.begin(), controllers_.end(), [](const auto& c) { return bool(c); }));
}

void AnimationSystem::animate(float dt) {
  bool sawDead = false;
  // Index loop: a hook may spawn an entity whose controller joins now; it starts next frame.
  const size_t count = controllers_.size();
  for (size_t i = 0; i < count; ++i) {
    AnimationController* controller = controllers_[i].get();
    if (!controller) {
      sawDead = true;
      continue;
    }
    if (!controller->receivesCallbacks()) continue;
    controller->advance(dt);
    // A hook of the advance may have switched the controller off or destroyed its entity.
    if (controllers_[i] && controller->receivesCallbacks()) controller->deliverRootMotion();
  }
  if (sawDead) {
    std::erase_if(controllers_, [](const auto& c) { return !c; });
  }
}

}  // namespace engine
