#pragma once
// A behaviour attached to one state of an animation controller, told when that state is entered
// and when it is left. Desynchronising loops or switching a controller off at the end of a clip
// are written as such behaviours.
namespace engine {

class AnimationController;
struct AnimationState;

class AnimationStateBehaviour {
 public:
  virtual ~AnimationStateBehaviour() = default;
  // After the state became the current one (its normalised time already set).
  virtual void onStateEnter(AnimationController& controller, const AnimationState& state) {}
  // Before the next state becomes the current one.
  virtual void onStateExit(AnimationController& controller, const AnimationState& state) {}
};

}  // namespace engine
