#pragma once
// Shows a landing effect once the robot counts as on the ground (the first frame after the
// drop-in switched it).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"

namespace kestrune {

class robotController;

class landingScript : public engine::Component {
 public:
  const engine::Template* effect = nullptr;  // the landing effect, taken from the object pool

  void onFirstFrame() override;
  void onFrame() override;

  bool shown() const { return doonce; }

 private:
  // The named sound "land" for the player's robot.
  void playLandSound();

  engine::Ref<robotController> rb;
  bool doonce = false;  // the effect has been shown
};

}  // namespace kestrune
