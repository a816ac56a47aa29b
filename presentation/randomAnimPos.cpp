#include "presentation/randomAnimPos.h"

#include "engine/anim/AnimationController.h"
#include "engine/core/World.h"
#include "engine/util/Random.h"

namespace kestrune {

void randomAnimPos::onStateEnter(engine::AnimationController& controller, const engine::AnimationState& state) {
  // Both ends included; moving the time of the current state fires no hooks again.
  controller.play(state.name, 0, controller.world().random().range(0.0f, 1.0f));
}

}  // namespace kestrune
