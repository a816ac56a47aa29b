#include "presentation/flowplayer.h"

namespace kestrune {

void flowplayer::onFrame() {
  // A destroyed robot reads as unset: the camera then stays where it was.
  if (!player) return;
  // No smoothing and no rotation: a new player robot moves the camera there in one frame.
  transform().setPosition(player->transform().position() + offset);
}

}  // namespace kestrune
