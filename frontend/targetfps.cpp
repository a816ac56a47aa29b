#include "frontend/targetfps.h"

#include "engine/core/World.h"
#include "engine/system/Application.h"
#include "frontend/GameSettings.h"

namespace kestrune {

// The player's frame cap (60, the standard rate, unless the settings say otherwise).
void targetfps::onCreate() {
  const GameSettings settings = GameSettings::load(world().prefs());
  engine::system::setTargetFrameRate(settings.frameCap);
}

}  // namespace kestrune
