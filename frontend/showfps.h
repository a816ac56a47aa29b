#pragma once
// Measures the frame rate every frame and writes it to a text when asked.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/fwd.h"

namespace kestrune {

class showfps : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> mytext;  // where the rate is written
  int fpssave = 0;                       // frames per second measured in the latest frame

  // Writes fpssave into mytext. Bound in the scene (a button, an animation event or a timer).
  void showtext();

  void onFirstFrame() override;
  void onFrame() override;
};

}  // namespace kestrune
