#pragma once
// Picks the animation state "a0", "a1", … that matches the heading of `angleobject` as the
// isometric camera sees it, and plays it only while the sprite moves.
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Ref.h"

namespace kestrune {

class IsoAnim : public engine::Component {
 public:
  engine::Ref<engine::Entity> angleobject;  // whose yaw decides the direction
  int directions = 8;
  float animspeed = 1;     // playback speed while moving
  int isoRotation = 0;     // current direction index

  static int isoformula(float angle, int directionCount);

  void onFrame() override;

  // What the animation controller was last told: the state name (empty before the first change
  // of heading) and the playback speed.
  const std::string& requestedState() const { return requestedState_; }
  float requestedSpeed() const { return requestedSpeed_; }

 private:
  // The two calls into the animation controller.
  void playState(const std::string& state);
  void setPlaybackSpeed(float speed);

  float lastangle = 0;
  glm::vec3 lastpos{0.0f};
  std::string requestedState_;
  float requestedSpeed_ = 1;
};

}  // namespace kestrune
