#include "engine/platform/SdlVideo.h"

#include <SDL.h>

namespace engine {

bool SdlVideo::acquire(std::string* error) {
  if (acquired_) return true;
  // SDL counts InitSubSystem calls per subsystem, and QuitSubSystem undoes one each.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  acquired_ = true;
  return true;
}

SdlVideo::~SdlVideo() {
  if (acquired_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

}  // namespace engine
