#pragma once
// A panel that the back key closes, for panels that are not dialogs (the rules panel, the update
// prompt). Of all open panels the topmost closes first, one per press: the one on the highest
// layer, and of those the one opened last. While any is open the exit prompt stays away, so the
// press that closes a panel never also asks to leave the game. Dialogs and message boxes take the
// back key before these panels do.
#include <cstdint>

#include "engine/core/Component.h"

namespace kestrune {

class closeOnBack : public engine::Component {
 public:
  int layer = 0;                // the sorting order of the panel's canvas
  bool destroyOnClose = false;  // true: closing destroys the panel; false: it is switched off

  // Whether any such panel is open in a world.
  static bool anyOpen(const engine::World& world);

  void close();

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void onFrame() override;

 private:
  uint64_t openedAt_ = 0;  // the order of opening among the open panels
};

}  // namespace kestrune
