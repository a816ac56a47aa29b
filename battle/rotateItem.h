#pragma once
// Spins an item's look about its own vertical axis.
#include "engine/core/Component.h"

namespace kestrune {

class rotateItem : public engine::Component {
 public:
  static constexpr float kDegreesPerSecond = 50.0f;

  void onFrame() override;
};

}  // namespace kestrune
