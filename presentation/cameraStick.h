#pragma once
// How an on-screen stick maps onto the ground under the battle camera: up on the stick is the
// camera's heading on the ground, right is the camera's right. The move and the aim stick share it.
#include <glm/glm.hpp>

#include "engine/core/fwd.h"

namespace kestrune {

// The camera's forward direction on the ground, normalised.
glm::vec3 cameraHeading(const engine::Entity& camera);
// The world direction that a stick deflection (h, v) asks for with this camera (none: world axes).
glm::vec3 stickToWorld(const engine::Entity* camera, float h, float v);

}  // namespace kestrune
