#include "battle/landingScript.h"

#include "battle/ObjectPool.h"
#include "battle/robotController.h"
#include "engine/core/Entity.h"
#include "presentation/AudioHandler.h"

namespace kestrune {

void landingScript::onFirstFrame() {
  // An idle robot (a capture candidate) never lands; it stays without the effect even after a capture.
  if (!entity().compareTag("robot")) {
    setEnabled(false);
    return;
  }
  rb = get<robotController>();
}

void landingScript::onFrame() {
  if (doonce || !rb || !rb->isOnGround) return;
  doonce = true;
  if (effect) ObjectPool::take(world(), *effect, transform().position(), transform().rotation());
  if (rb->botstate == robotState::player) playLandSound();
  setEnabled(false);
}

void landingScript::playLandSound() { AudioHandler::request("land"); }

}  // namespace kestrune
