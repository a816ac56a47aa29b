#pragma once
// A gamepad that exists only in software: the event pump sees it connect like a real one. Used
// as a scripted input source (tests, demos) to drive the stick path end to end.
#include <glm/vec2.hpp>

namespace engine {

class VirtualGamepad {
 public:
  VirtualGamepad();
  ~VirtualGamepad();  // disconnects it
  VirtualGamepad(const VirtualGamepad&) = delete;
  VirtualGamepad& operator=(const VirtualGamepad&) = delete;

  bool attached() const { return joystick_ != nullptr; }
  // Stick deflections in [-1, 1], y up (as Input reports them).
  void setSticks(glm::vec2 left, glm::vec2 right);

 private:
  int index_ = -1;
  void* joystick_ = nullptr;  // SDL_Joystick*
};

}  // namespace engine
