#pragma once
// Fixes the frame rate the main loop's limiter aims at.
#include "engine/core/Component.h"

namespace kestrune {

class targetfps : public engine::Component {
 public:
  static constexpr int kFramesPerSecond = 60;
  void onCreate() override;
};

}  // namespace kestrune
