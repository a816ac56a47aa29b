#pragma once
// Reads the desktop's input events once per frame and feeds them into the World's Input: the
// escape key (and a device back button) as the back key, the primary pointer (the first finger
// down, or the left mouse button), WASD and the arrow keys, enter/backspace/space/tab, typed
// text, and the first gamepad's sticks. Pointer positions arrive in layout units (origin
// bottom-left) through the conversion the caller gives, so hit-testing needs no window size.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/input/Input.h"

namespace engine {

class EventPump {
 public:
  // windowToLayout converts a window position (screen pixels, origin top-left) and the
  // window's size to layout units. Without it the 1280 x 720 reference is assumed.
  using PointConversion = std::function<glm::vec2(glm::vec2 windowPixel, glm::vec2 windowSize)>;

  explicit EventPump(Input& input, PointConversion windowToLayout = {});
  ~EventPump();
  EventPump(const EventPump&) = delete;
  EventPump& operator=(const EventPump&) = delete;

  // False when the event system could not start (then poll() does nothing).
  bool ready() const { return ready_; }
  // Handles every pending event; call before World::step.
  void poll();
  // The window was closed (or the desktop asked the program to quit).
  bool quitRequested() const { return quit_; }
  // Stick readings below this magnitude count as centred (0..1 of full deflection).
  float stickDeadZone = 0.15f;

  // Queue synthetic desktop events, as the windowing system would, for scripted runs and tests.
  static bool pushKey(Key key, bool down);
  static bool pushMouseButton(glm::vec2 windowPixel, bool down);
  static bool pushMouseMotion(glm::vec2 windowPixel);
  static bool pushText(const std::string& utf8);
  static bool pushQuit();

 private:
  void handle(const void* event);  // const SDL_Event*
  void readSticks();
  glm::vec2 toLayout(glm::vec2 windowPixel, std::uint32_t windowId) const;

  Input& input_;
  PointConversion windowToLayout_;
  bool ready_ = false;
  bool quit_ = false;
  bool mouseDown_ = false;
  std::int64_t finger_ = -1;  // id of the finger that is the primary pointer, -1 none
  void* gamepad_ = nullptr;   // SDL_GameController*
  glm::vec2 lastSticks_[2]{};
};

}  // namespace engine
