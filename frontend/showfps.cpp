#include "frontend/showfps.h"

#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "engine/util/Format.h"

namespace kestrune {

void showfps::onFirstFrame() {
  if (mytext) mytext->text = "";
}

void showfps::onFrame() {
  // The unscaled frame length: the rate of drawn frames, also while the game's time is paused.
  const float frameSeconds = world().time().unscaledDelta();
  if (frameSeconds > 0) fpssave = engine::roundHalfEven(1.0 / double(frameSeconds));  // a 0 s frame has no rate
}

void showfps::showtext() {
  if (mytext) mytext->text = engine::formatInt(fpssave);
}

}  // namespace kestrune
