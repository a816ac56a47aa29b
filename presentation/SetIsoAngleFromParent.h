#pragma once
// Lays a flat sprite in the isometric camera's view plane with its +x axis along the parent's
// heading as the camera shows it. Set once per enabling.
#include "engine/core/Component.h"

namespace kestrune {

class SetIsoAngleFromParent : public engine::Component {
 public:
  // Screen-plane angle, degrees, of a ground angle θ (degrees) seen under the 30° pitch: the
  // ground's depth is squashed to half, so tan shrinks by 0.5; the base keeps the quadrant.
  static float GetIsoAngle(float angle);

  void onEnable() override;
};

}  // namespace kestrune
