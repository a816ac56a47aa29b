/*
 * Drains SDL's event queue on each poll and turns the events into calls on Input. The mouse and
 * one finger share the primary pointer, with mouseDown_ and finger_ recording who holds it, and
 * window pixels become layout coordinates through toLayout. Gamepad buttons arrive as events, but
 * the sticks are read from the open pad once the queue is empty. The push functions put made-up
 * events on the same queue, so they take effect at a later poll and by the same path as real ones.
 */
#include "engine/platform/EventPump.h"

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

namespace engine {

namespace {
// SDL's scancodes name physical key positions, so WASD stays under the left hand on any layout.
bool keyOf(SDL_Scancode code, Key& key) {
  // Returns false for a scancode with no Key, and key must not be read then. Android's back button
  // arrives as AC_BACK and acts as escape.
  switch (code) {
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK: key = Key::escape; return true;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: key = Key::enter; return true;
    case SDL_SCANCODE_BACKSPACE: key = Key::backspace; return true;
    case SDL_SCANCODE_SPACE: key = Key::space; return true;
    case SDL_SCANCODE_TAB: key = Key::tab; return true;
    case SDL_SCANCODE_LEFT: key = Key::left; return true;
    case SDL_SCANCODE_RIGHT: key = Key::right; return true;
    case SDL_SCANCODE_UP: key = Key::up; return true;
    case SDL_SCANCODE_DOWN: key = Key::down; return true;
    case SDL_SCANCODE_W: key = Key::w; return true;
    case SDL_SCANCODE_A: key = Key::a; return true;
    case SDL_SCANCODE_S: key = Key::s; return true;
    case SDL_SCANCODE_D: key = Key::d; return true;
    case SDL_SCANCODE_F11: key = Key::f11; return true;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: key = Key::alt; return true;
    default: break;
  }
  // SDL numbers the letter scancodes from A to Z without gaps, so this range covers the letters
  // not listed above.
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
    const std::string_view name(SDL_GetScancodeName(code));  // "A" .. "Z"
    key = keyNamed(name);
    return key != Key::count;
  }
  return false;
}

// The reverse of keyOf. Where two scancodes share a Key one is chosen, such as the main Return
// over the keypad's; gamepadStart has no keyboard key and gives UNKNOWN.
SDL_Scancode scancodeOf(Key key) {
  switch (key) {
    case Key::escape: return SDL_SCANCODE_ESCAPE;
    case Key::enter: return SDL_SCANCODE_RETURN;
    case Key::backspace: return SDL_SCANCODE_BACKSPACE;
    case Key::space: return SDL_SCANCODE_SPACE;
    case Key::tab: return SDL_SCANCODE_TAB;
    case Key::left: return SDL_SCANCODE_LEFT;
    case Key::right: return SDL_SCANCODE_RIGHT;
    case Key::up: return SDL_SCANCODE_UP;
    case Key::down: return SDL_SCANCODE_DOWN;
    case Key::w: return SDL_SCANCODE_W;
    case Key::a: return SDL_SCANCODE_A;
    case Key::s: return SDL_SCANCODE_S;
    case Key::d: return SDL_SCANCODE_D;
    case Key::f11: return SDL_SCANCODE_F11;
    case Key::alt: return SDL_SCANCODE_LALT;
    case Key::gamepadStart:
    case Key::count: return SDL_SCANCODE_UNKNOWN;
    default: break;
  }
  // The other letters.
  return SDL_GetScancodeFromName(std::string(keyName(key)).c_str());
}

bool padKeyOf(Uint8 button, Key& key) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: key = Key::enter; return true;
    case SDL_CONTROLLER_BUTTON_START: key = Key::gamepadStart; return true;  // pauses a battle
    case SDL_CONTROLLER_BUTTON_B: key = Key::escape; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: key = Key::left; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: key = Key::right; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: key = Key::up; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: key = Key::down; return true;
    default: return false;
  }
}

constexpr Uint32 subsystems = SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER;

// SDL's range is -32768 to 32767, so full negative deflection comes out just past -1; the length
// limit in readSticks brings it back.
float axis(SDL_GameController* pad, SDL_GameControllerAxis which) {
  return static_cast<float>(SDL_GameControllerGetAxis(pad, which)) / 32767.0f;
}
}  // namespace

EventPump::EventPump(Input& input, PointConversion windowToLayout)
    : input_(input), windowToLayout_(std::move(windowToLayout)) {
  // Joystick events must arrive while the window is in the background too.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // The hint is set before this call because SDL reads it as the joystick subsystem starts. If
  // gamepads cannot be started, events alone are tried, and ready_ stays false only when both
  // fail.
  ready_ = SDL_InitSubSystem(subsystems) == 0;
  if (!ready_) ready_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;  // no gamepad support
}

EventPump::~EventPump() {
  // The pad has to be closed while its subsystem is still running.
  if (gamepad_) SDL_GameControllerClose(static_cast<SDL_GameController*>(gamepad_));
  if (ready_) SDL_QuitSubSystem(SDL_WasInit(SDL_INIT_GAMECONTROLLER) ? subsystems : SDL_INIT_EVENTS);
}

glm::vec2 EventPump::toLayout(glm::vec2 pixel, std::uint32_t windowId) const {
  // Used when the id names no window, as with the id 0 left in pushed mouse events, or when the
  // window reports an empty size.
  glm::vec2 size(1280.0f, 720.0f);
  if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w > 0 && h > 0) size = {static_cast<float>(w), static_cast<float>(h)};
  }
  if (windowToLayout_) return windowToLayout_(pixel, size);
  // Reference scaling without a renderer: 1280 x 720 centred, blended width/height ratio.
  const float scale = std::sqrt((size.x / 1280.0f) * (size.y / 720.0f));
  const glm::vec2 canvas = size / scale;
  // Flips y to point up and centres the reference area. In a 1920 x 1080 window the scale is 1.5
  // and pixel (960, 540) becomes (640, 360). In a 2560 x 720 window the scale is about 1.41 and
  // the canvas 1810 x 509, so pixel (0, 0) lands near (-265, 615): results can lie outside 1280 x
  // 720.
  return glm::vec2(pixel.x / scale, (size.y - pixel.y) / scale) - (canvas - glm::vec2(1280, 720)) * 0.5f;
}

void EventPump::poll() {
  if (!ready_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(&event);
  // Read after the queue is drained, so a pad connected or removed in this batch is already
  // accounted for.
  readSticks();
}

void EventPump::handle(const void* raw) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
  Key key;
  switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_KEYDOWN:
      // Auto-repeat is dropped, so holding a key gives one keyDown until it is released.
      if (!e.key.repeat && keyOf(e.key.keysym.scancode, key)) input_.keyDown(key);
      break;
    case SDL_KEYUP:
      if (keyOf(e.key.keysym.scancode, key)) input_.keyUp(key);
      break;
    case SDL_TEXTINPUT: input_.typeText(e.text.text); break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input_.loseFocus();
      break;
    case SDL_MOUSEBUTTONDOWN:
      // Touches also arrive as mouse events; the finger path handles those.
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      if (e.button.button == SDL_BUTTON_RIGHT) input_.secondaryDown(toLayout({e.button.x, e.button.y}, e.button.windowID));
      if (e.button.button != SDL_BUTTON_LEFT) break;
      // While this is set, a finger cannot take over the primary pointer.
      mouseDown_ = true;
      input_.pointerDown(toLayout({e.button.x, e.button.y}, e.button.windowID));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      if (e.button.button == SDL_BUTTON_RIGHT) input_.secondaryUp(toLayout({e.button.x, e.button.y}, e.button.windowID));
      if (e.button.button != SDL_BUTTON_LEFT) break;
      mouseDown_ = false;
      input_.pointerUp(toLayout({e.button.x, e.button.y}, e.button.windowID));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      input_.pointerMove(toLayout({e.motion.x, e.motion.y}, e.motion.windowID));
      break;
    case SDL_FINGERDOWN:
      if (finger_ >= 0 || mouseDown_) break;  // only the first finger is the primary pointer
      // Must be set before falling through, or the id check below would reject this finger's own
      // press. Motion and release of other fingers fail that same check.
      finger_ = e.tfinger.fingerId;
      [[fallthrough]];
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.fingerId != finger_) break;
      // Finger positions are 0..1 of the window.
      SDL_Window* window = SDL_GetWindowFromID(e.tfinger.windowID);
      // The same fallback size as in toLayout, so the middle of an unknown window still becomes
      // pixel (640, 360).
      int w = 1280, h = 720;
      if (window) SDL_GetWindowSize(window, &w, &h);
      const glm::vec2 at = toLayout({e.tfinger.x * w, e.tfinger.y * h}, e.tfinger.windowID);
      if (e.type == SDL_FINGERDOWN) {
        input_.pointerDown(at);
      } else if (e.type == SDL_FINGERMOTION) {
        input_.pointerMove(at);
      } else {
        input_.pointerUp(at);
        // Frees the pointer for the next press. A finger that was already down stays ignored,
        // since its motion no longer matches an id.
        finger_ = -1;
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // The pad's buttons are the keys a menu needs: A presses, B goes back, the pad moves; Start
      // is the pause key of a battle.
      if (padKeyOf(e.cbutton.button, key)) {
        if (e.type == SDL_CONTROLLERBUTTONDOWN) {
          input_.keyDown(key);
        } else {
          input_.keyUp(key);
        }
      }
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // For this event which is a device index, while for the removal below it is an instance id;
      // the two are not interchangeable. One pad is open at a time, and others added meanwhile are
      // passed over.
      if (!gamepad_) gamepad_ = SDL_GameControllerOpen(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (gamepad_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(
                          static_cast<SDL_GameController*>(gamepad_))) == e.cdevice.which) {
        SDL_GameControllerClose(static_cast<SDL_GameController*>(gamepad_));
        gamepad_ = nullptr;
        // With no pad open readSticks returns early, so without this reset nothing here would
        // replace the last deflection.
        input_.setStick(0, {0, 0});
        input_.setStick(1, {0, 0});
      }
      break;
    default: break;
  }
}

void EventPump::readSticks() {
  auto* pad = static_cast<SDL_GameController*>(gamepad_);
  if (!pad) return;
  auto stick = [&](SDL_GameControllerAxis x, SDL_GameControllerAxis y) {
    // SDL's y axis points down; ours up.
    glm::vec2 v(axis(pad, x), -axis(pad, y));
    const float length = std::hypot(v.x, v.y);
    // The dead zone is round and the rest is not rescaled, so a value just past it is passed on as
    // it is. Beyond length 1 the direction is kept: (0.8, 0.8), length 1.13, becomes about (0.71,
    // 0.71).
    if (length <= stickDeadZone) return glm::vec2(0.0f);
    if (length > 1.0f) v /= length;
    return v;
  };
  input_.setStick(0, stick(SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY));
  input_.setStick(1, stick(SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY));
}

bool EventPump::pushKey(Key key, bool down) {
  SDL_Event e;
  // Zeroing also leaves repeat at 0, which handle needs to accept the press. A key without a
  // scancode is still queued, but keyOf drops it on arrival.
  std::memset(&e, 0, sizeof e);
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = scancodeOf(key);
  e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
  // SDL_PushEvent gives 1 when queued, 0 when an event filter dropped it and a negative value on
  // error.
  return SDL_PushEvent(&e) == 1;
}

bool EventPump::pushMouseButton(glm::vec2 pixel, bool down) {
  SDL_Event e;
  // The zeroed which differs from SDL_TOUCH_MOUSEID, so handle takes this as a real mouse and not
  // as an echo of a touch.
  std::memset(&e, 0, sizeof e);
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = static_cast<Sint32>(pixel.x);
  e.button.y = static_cast<Sint32>(pixel.y);
  return SDL_PushEvent(&e) == 1;
}

bool EventPump::pushMouseMotion(glm::vec2 pixel) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_MOUSEMOTION;
  e.motion.x = static_cast<Sint32>(pixel.x);
  e.motion.y = static_cast<Sint32>(pixel.y);
  return SDL_PushEvent(&e) == 1;
}

bool EventPump::pushText(const std::string& utf8) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_TEXTINPUT;
  // One byte is held back so that the zeroed buffer always ends in a terminator. SDL's field has
  // 32 bytes, so text beyond 31 is cut off and longer input needs several calls.
  std::strncpy(e.text.text, utf8.c_str(), sizeof e.text.text - 1);
  return SDL_PushEvent(&e) == 1;
}

// Quitting is only requested here; quit_ is set when a later poll reaches the event, after those
// queued before it.
bool EventPump::pushQuit() {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_QUIT;
  return SDL_PushEvent(&e) == 1;
}

}  // namespace engine
