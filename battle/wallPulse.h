#pragma once
// Lights the first child of each object tagged "wallpulse" in turn, 2 seconds each, forever.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace kestrune {

class wallPulse : public engine::Component {
 public:
  static constexpr double kPulseSeconds = 2;

  void onFirstFrame() override;

 private:
  engine::Routine pulse();
};

}  // namespace kestrune
