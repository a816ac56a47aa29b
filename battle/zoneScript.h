#pragma once
// The safe zone: from the start of the match it shrinks and drifts toward the next-zone marker,
// both at shrinkspeed, until it has no extent left.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"

namespace kestrune {

// A zone phase as content may describe it; no behaviour reads it.
struct zoneValues {
  float zoneShrinkSpeed;
  float zoneDamage;
  float zoneStayTime;
  float zoneSize;
};

enum class zoneState : int32_t { wait = 0, shrinkNextZone = 1, shrinkSafeZone = 2 };

class zoneScript : public engine::Component {
 public:
  static constexpr float kMarkerRange = 170;  // world units either way from the marker's parent

  engine::Ref<engine::Entity> safezone;  // tag "safezone"; its scale is the zone's size
  engine::Ref<engine::Entity> nextzone;  // tag "nextzone"; the point the safe zone drifts to
  float shrinkspeed = 0;                 // world units per second, for the scale and the centre alike
  float zoneDamage = 0;                  // hit points per second lost outside the safe zone

  void onFirstFrame() override;
  void onFrame() override;
};

}  // namespace kestrune
