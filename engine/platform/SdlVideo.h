#pragma once
// Reference-counted start and stop of SDL's video and event subsystems, so a window, the event
// pump and the text rasteriser can come and go in any order (tests open several windows).
#include "engine/util/Result.h"

namespace engine {

// The video driver to ask SDL for, or null to let SDL choose: given whether SDL_VIDEODRIVER is
// set, and whether an X11 (DISPLAY) and a Wayland (WAYLAND_DISPLAY) display are.
const char* preferredVideoDriver(bool driverChosen, bool x11Display, bool waylandDisplay);

class SdlVideo {
 public:
  SdlVideo() = default;
  ~SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
  // Starts the subsystems once for this object; fails with SDL's reason.
  Result<void> acquire();
  bool acquired() const { return acquired_; }

 private:
  bool acquired_ = false;
};

}  // namespace engine
