#pragma once
// A scrap object: its direct children are mass pieces (kinematic bodies with a massScript). The
// first touch bursts it near the player, so the pieces fall and can be collected; far from the
// player the toucher is paid at once and nothing flies.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/physics/Collider.h"

namespace kestrune {

class hitExplodeScript : public engine::Component {
 public:
  static constexpr float kFarBurstDistance = 40.0f;  // world units from the player's robot

  void onTriggerBegin(engine::Collider& other) override;

  bool burst() const { return onlyonce; }

 private:
  // After the collect delay every piece still here joins the "mass" layer.
  engine::Routine piecesToMass();

  bool onlyonce = false;  // the object has already reacted to a contact
};

}  // namespace kestrune
