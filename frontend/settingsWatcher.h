#pragma once
// Calls back with the stored settings on its first frame and whenever they change, also while
// the game is paused: how a screen built from the settings (sticks, markers, counters) follows a
// change made on the settings screen at once.
#include <cstdint>
#include <functional>

#include "engine/core/Component.h"
#include "frontend/GameSettings.h"

namespace kestrune {

class settingsWatcher : public engine::Component {
 public:
  settingsWatcher() { runsWhilePaused = true; }

  std::function<void(const GameSettings&)> onChange;

  void onFrame() override;

 private:
  int64_t seen_ = -1;
};

}  // namespace kestrune
