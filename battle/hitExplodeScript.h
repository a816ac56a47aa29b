#pragma once
// A scrap object: its direct children are mass pieces (each with a massScript). The first touch
// bursts it near the player, so the pieces fall and can be collected; far from the player the
// toucher is paid at once and nothing flies. Pieces may sit without a physics body until the
// burst (a heap of them then costs the physics nothing while it waits): the burst gives each such
// piece a body and a box of its own.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/physics/fwd.h"

namespace kestrune {

class hitExplodeScript : public engine::Component {
 public:
  static constexpr float kFarBurstDistance = 40.0f;  // world units from the player's robot

  glm::vec3 pieceSize{1.0f};  // box of a piece given its body at the burst, world units
  float pieceMass = 1;        // kilograms of such a piece

  void onTriggerBegin(engine::Collider& other) override;

  bool burst() const { return onlyonce; }

 private:
  // After the collect delay every piece still here joins the "mass" layer.
  engine::Routine piecesToMass();

  bool onlyonce = false;  // the object has already reacted to a contact
};

}  // namespace kestrune
