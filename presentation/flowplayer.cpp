#include "presentation/flowplayer.h"

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace kestrune {

void flowplayer::onFirstFrame() {
  if (!doZoom) return;
  cam = get<engine::Camera>();
  if (cam) cam->fieldOfView = kZoomStart;
}

void flowplayer::onFrame() {
  // A destroyed robot reads as unset: the camera then stays where it was and does not zoom.
  if (!player) return;
  // No smoothing and no rotation: a new player robot moves the camera there in one frame.
  transform().setPosition(player->transform().position() + offset);
  if (!doZoom || didonce || !cam) return;
  cam->fieldOfView += kZoomRate * world().time().delta();
  // A long frame must not carry the view past its end value.
  if (cam->fieldOfView >= kZoomEnd) {
    didonce = true;
    cam->fieldOfView = kZoomEnd;
  }
}

}  // namespace kestrune
