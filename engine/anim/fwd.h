#pragma once
// Declarations of the animation components, for headers that only hold pointers, references or
// Refs to them (see engine/core/fwd.h).

namespace engine {

class AnimationController;
class AnimationSystem;

}  // namespace engine
