#include "engine/platform/SdlVideo.h"

#include <SDL.h>

#include <cstdlib>

namespace engine {

namespace {

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

const char* preferredVideoDriver(bool driverChosen, bool x11Display, bool waylandDisplay) {
  if (driverChosen) return nullptr;  // the user's SDL_VIDEODRIVER wins
  // Without a Wayland compositor, probing for one only makes its client library complain on
  // stderr (a test display under Xvfb has no XDG_RUNTIME_DIR either): go straight to X11.
  if (x11Display && !waylandDisplay) return "x11";
  return nullptr;
}

Result<void> SdlVideo::acquire() {
  if (acquired_) return {};
  if (const char* driver = preferredVideoDriver(isSet("SDL_VIDEODRIVER"), isSet("DISPLAY"), isSet("WAYLAND_DISPLAY"))) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_DEFAULT);
  }
  // SDL counts InitSubSystem calls per subsystem, and QuitSubSystem undoes one each.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail(SDL_GetError());
  acquired_ = true;
  return {};
}

SdlVideo::~SdlVideo() {
  if (acquired_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

}  // namespace engine
