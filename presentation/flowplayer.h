#pragma once
// The camera follower on the main camera: every frame it puts the camera at a fixed offset from
// the player's robot, and at the start of a battle it can widen the field of view once from 20°
// to 40°.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/render/fwd.h"

namespace kestrune {

class flowplayer : public engine::Component {
 public:
  static constexpr float kZoomStart = 20.0f;  // degrees, field of view before the opening zoom
  static constexpr float kZoomRate = 30.0f;   // degrees per second of frame time
  static constexpr float kZoomEnd = 40.0f;    // degrees

  engine::Ref<engine::Entity> player;  // the robot followed; set when a robot becomes the player's
  glm::vec3 offset{0.0f};              // world units: camera position minus followed position
  bool doZoom = false;                 // play the opening zoom

  void onFirstFrame() override;
  void onFrame() override;

  bool zoomDone() const { return didonce; }

 private:
  bool didonce = false;          // the opening zoom has finished
  engine::Ref<engine::Camera> cam;  // fetched before the first frame when doZoom is set
};

}  // namespace kestrune
