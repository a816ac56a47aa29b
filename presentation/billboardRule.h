#pragma once
// Turning an object to the main camera, shared by the two billboard components.
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/render/fwd.h"

namespace kestrune::billboardRule {

// The camera on the active object tagged "MainCamera"; unset without one.
engine::Ref<engine::Camera> mainCamera(engine::World& world);

// usePosition false: take the camera's world rotation. True: look along the direction from the
// camera to the object (forward away from the camera, the back facing it), world up as up.
void apply(engine::Transform& self, const engine::Camera& camera, bool usePosition);

}  // namespace kestrune::billboardRule
