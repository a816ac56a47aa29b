#pragma once
// The robot browser: an enlarged display copy of every robot of the catalogue at this object's
// place, one shown at a time, paged forward and back in a ring by two buttons.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"

namespace kestrune {

class robotInfoScript;

class robotchanger : public engine::Component {
 public:
  float botScale = 3;                  // factor on each display copy's scale
  engine::Ref<robotInfoScript> botIS;  // the stat panel

  void nextBot();  // bound to the forward button
  void prevBot();  // bound to the back button

  void onFirstFrame() override;

  int current() const { return currentarr; }
  const std::vector<engine::Ref<engine::Entity>>& copies() const { return madebots; }

 private:
  void showCurrent();
  // The display copy stands still instead of falling.
  static void makeBodyKinematic(engine::Entity& copy);
  // A display copy shows the robot alone: its battle bars and name (world-space canvases) stay off.
  static void hideBattleBars(engine::Entity& copy);

  std::vector<const engine::Template*> allbots;
  std::vector<engine::Ref<engine::Entity>> madebots;
  int currentarr = 0;
};

}  // namespace kestrune
