#pragma once
// Marks a component that consumes the animation's root motion itself in onRootMotion (for
// example by turning the frame's displacement into a body velocity). While a live component of
// an entity carries this mark, that entity's animation controller leaves the transform alone;
// without one the controller moves and turns the transform by the root motion itself.
namespace engine {

class RootMotionHandler {
 public:
  virtual ~RootMotionHandler() = default;
};

}  // namespace engine
