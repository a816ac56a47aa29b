#pragma once
// The HUD minimap: scrolls the map image under a fixed player marker, places the rings of the
// safe zone and of the next-zone marker, and points an arrow at the marker while the player is
// far from it. Map units are canvas units: 2.56 per world unit, the map image offset by 512.
#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Ref.h"

namespace kestrune {

class minimaphandler : public engine::Component {
 public:
  static constexpr float kMapScale = 2.56f;          // map units per world unit
  static constexpr float kMapOffset = 512.0f;        // map units
  static constexpr float kArrowThresholdFactor = 2.5f;

  // The object whose world x and z are the player's spot. The robot that becomes the player's
  // sets itself here (a capture moves it to the new body); a destroyed robot reads as unset.
  engine::Ref<engine::Entity> player;
  engine::Ref<engine::Entity> mappos;      // the map image
  engine::Ref<engine::Entity> arrow;       // pointer toward the next-zone marker
  engine::Ref<engine::Entity> uinextzone;  // ring of the next-zone marker, a child of mappos
  engine::Ref<engine::Entity> uisafezone;  // ring of the safe zone, a sibling of mappos

  void onFirstFrame() override;
  void onFrame() override;

 private:
  engine::Ref<engine::Entity> nextzone;
  engine::Ref<engine::Entity> safezone;
};

}  // namespace kestrune
