#pragma once
// Picks the animation state "a0", "a1", … that matches the heading of `angleobject` as the
// isometric camera sees it, and plays it only while the sprite moves.
#include <glm/glm.hpp>

#include "engine/anim/fwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"

namespace kestrune {

class IsoAnim : public engine::Component {
 public:
  engine::Ref<engine::Entity> angleobject;  // whose yaw decides the direction
  engine::Ref<engine::AnimationController> anims;  // plays the states "a0", "a1", …
  int directions = 8;
  float animspeed = 1;     // playback speed while moving
  int isoRotation = 0;     // current direction index

  static int isoformula(float angle, int directionCount);

  void onFrame() override;

 private:
  float lastangle = 0;
  glm::vec3 lastpos{0.0f};
};

}  // namespace kestrune
