#pragma once
// Leaves a copy of `DestroyEffect` where its object is destroyed.
#include "engine/core/Component.h"
#include "engine/core/fwd.h"

namespace kestrune {

class OndestroyEffect : public engine::Component {
 public:
  const engine::Template* DestroyEffect = nullptr;

  void onDestroy() override;
};

}  // namespace kestrune
