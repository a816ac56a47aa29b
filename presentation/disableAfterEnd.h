#pragma once
// Attached to an animation state: leaving it switches the controller off, which then holds its
// last pose (an effect that plays once and stays).
#include "engine/anim/AnimationStateBehaviour.h"

namespace kestrune {

class disableAfterEnd : public engine::AnimationStateBehaviour {
 public:
  void onStateExit(engine::AnimationController& controller, const engine::AnimationState& state) override;
};

}  // namespace kestrune
