#pragma once
// Keeps the safe zone's wall a fixed height in world units while the zone (its parent) shrinks:
// the zone is scaled uniformly, so without this the wall would be as tall as the zone is wide at
// the start and vanish into the ground near the end. Also makes the wall shimmer gently, so it
// reads as an energy wall rather than a solid.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Color.h"
#include "engine/render/fwd.h"

namespace kestrune {

class ZoneWallLook : public engine::Component {
 public:
  float height = 6.0f;           // world units above the ground
  float pulseSeconds = 1.6f;     // one shimmer cycle, game seconds
  float alphaLow = 0.28f;        // alpha range of the shimmer
  float alphaHigh = 0.42f;

  void onCreate() override;
  void onAfterFrame() override;  // after the zone has shrunk this frame

 private:
  engine::Ref<engine::MeshRenderer> mesh_;
  engine::Color colour_;
};

}  // namespace kestrune
