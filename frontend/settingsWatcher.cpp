/*
 * Remembers the last settings revision it reported and reloads the settings when that differs.
 */
#include "frontend/settingsWatcher.h"

#include "engine/core/World.h"

namespace kestrune {

void settingsWatcher::onFrame() {
  if (seen_ == settingsRevision() || !onChange) return;
  seen_ = settingsRevision();
  onChange(GameSettings::load(world().prefs()));
}

}  // namespace kestrune
