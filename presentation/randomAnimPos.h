#pragma once
// Attached to a looping animation state: entering it jumps to a random point of the cycle, so
// several copies of one loop do not run in step.
#include "engine/anim/AnimationStateBehaviour.h"

namespace kestrune {

class randomAnimPos : public engine::AnimationStateBehaviour {
 public:
  void onStateEnter(engine::AnimationController& controller, const engine::AnimationState& state) override;
};

}  // namespace kestrune
