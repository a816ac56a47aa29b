#pragma once
// Lets particle trails outlive their emitter: when the object is disabled (parked, or on its way
// to being destroyed) its particle children are detached where they are, stop emitting, and are
// destroyed `timeToDestroy` seconds later, so the particles already in the air fade out.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"

namespace kestrune {

class ParticleUnparent : public engine::Component {
 public:
  float timeToDestroy = 3;  // seconds a detached child lives on
  std::vector<engine::Ref<engine::Entity>> ParticleChild;

  void onFirstFrame() override;
  void onDisable() override;
};

}  // namespace kestrune
