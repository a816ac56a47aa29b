#pragma once
// Lights the first child of each object tagged "wallpulse" in turn, 2 seconds each, forever.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/fwd.h"

namespace kestrune {

class wallPulse : public engine::Component {
 public:
  static constexpr double kPulseSeconds = 2;

  void onFirstFrame() override;

 private:
  engine::Routine pulse();

  // This round's walls, listed again at the start of each round into the same storage.
  std::vector<engine::Entity*> found_;
  std::vector<engine::Ref<engine::Entity>> walls_;
};

}  // namespace kestrune
