/*
 * Attaches a software controller to SDL, keeps it open for the object's life and turns stick
 * deflections into raw axis values. A non-null joystick_ marks success: after a failed start the
 * constructor has already undone its own steps, so setSticks and the destructor return at once.
 */
#include "engine/platform/VirtualGamepad.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {

VirtualGamepad::VirtualGamepad() {
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) return;
  SDL_VirtualJoystickDesc desc;
  SDL_zero(desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;  // gets the standard controller layout
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  index_ = SDL_JoystickAttachVirtualEx(&desc);
  if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
  // Reached when attaching or opening failed. The subsystems are released here because the
  // destructor skips an object without a joystick.
  if (!joystick_) {
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
  }
}

VirtualGamepad::~VirtualGamepad() {
  if (!joystick_) return;
  auto* joystick = static_cast<SDL_Joystick*>(joystick_);
  // Detaching needs the current device index, which shifts as other devices come and go.
  const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
  // The instance id had to be read first, since closing ends the use of this pointer.
  SDL_JoystickClose(joystick);
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == id) {
      SDL_JoystickDetachVirtual(i);
      break;
    }
  }
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
}

void VirtualGamepad::setSticks(glm::vec2 left, glm::vec2 right) {
  if (!joystick_) return;
  auto* joystick = static_cast<SDL_Joystick*>(joystick_);
  // Scales to the symmetric range -32767..32767, so negating y cannot overflow: 0.5 gives 16384,
  // and 3.0 is clamped to 32767.
  auto raw = [](float v) { return static_cast<Sint16>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); };
  // The controller's y axes point down.
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, raw(left.x));
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, raw(-left.y));
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTX, raw(right.x));
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTY, raw(-right.y));
}

}  // namespace engine
