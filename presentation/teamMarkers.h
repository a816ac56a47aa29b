#pragma once
// Colour-blind mode: a shape over every driven robot says whose it is without colour. The
// player's robot carries a circle, every rival a downward triangle, each white with a black
// outline so that it stands out on any ground. The markers only show: they float over the robots
// on objects of their own and never touch the match.
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/fwd.h"
#include "engine/core/Ref.h"

namespace kestrune {

class teamMarkers : public engine::Component {
 public:
  static constexpr const char* kPlayerSprite = "teamMarkerPlayer";
  static constexpr const char* kRivalSprite = "teamMarkerRival";
  static constexpr float kHeight = 4.6f;  // world units above the robot's feet
  static constexpr float kSize = 2.0f;    // world units across

  teamMarkers() { runsWhilePaused = true; }

  bool shown = false;  // the setting; markers are made on first need and hidden without it

  // Draws and registers the two marker pictures with the world's renderer (none headless).
  static void registerSprites(engine::World& world);

  void onAfterFrame() override;
  size_t markerCount() const { return markers_.size(); }

 private:
  struct Marker {
    engine::Ref<engine::Entity> robot;
    engine::Ref<engine::Entity> marker;
    bool player = false;
  };
  engine::Entity& makeMarker(bool player);
  std::vector<Marker> markers_;
};

}  // namespace kestrune
