/*
 * Leaving the state disables the whole controller, whichever state comes next.
 */
#include "presentation/disableAfterEnd.h"

#include "engine/anim/AnimationController.h"

namespace kestrune {

void disableAfterEnd::onStateExit(engine::AnimationController& controller, const engine::AnimationState&) {
  controller.setEnabled(false);
}

}  // namespace kestrune
