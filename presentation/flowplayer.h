#pragma once
// The camera follower on the main camera: every frame it puts the camera at a fixed offset from
// the player's robot. The opening zoom needs the camera component and comes with rendering.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Ref.h"

namespace kestrune {

class flowplayer : public engine::Component {
 public:
  engine::Ref<engine::Entity> player;  // the robot followed; set when a robot becomes the player's
  glm::vec3 offset{0.0f};              // world units: camera position minus followed position
  bool doZoom = false;                 // play the opening zoom (not built yet)

  void onFrame() override;
};

}  // namespace kestrune
