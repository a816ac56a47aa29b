#pragma once
// The back key (Escape, a gamepad's B) closes a panel that is not a dialog, such as the rules:
// while such a panel is shown the press is its own, so the menu does not also ask to leave.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/fwd.h"

namespace kestrune {

class BackCloses : public engine::Component {
 public:
  std::function<void()> close;  // what the panel's own close button does

  // True while a panel with this component is shown in the world.
  static bool anyShown(engine::World& world);

  void onFrame() override;
};

}  // namespace kestrune
