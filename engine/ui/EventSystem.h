#pragma once
// The UI event path: once per frame it turns the primary pointer into presses, clicks, focus
// changes and joystick drags on the topmost interactable element, and feeds the desktop keys and
// gamepad sticks to the move and aim joysticks.
//
// It must run before onFrame so that components see this frame's clicks and stick values there.
// System hooks all run after onFrame, so the interactive elements (Button, InputField, Joystick)
// call update() at the start of their own onFrame: the first of them in creation order runs the
// path, the rest find it done for this frame. update() is safe to call any number of times.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/System.h"
#include "engine/platform/DesktopSticks.h"

namespace engine {
class Entity;
}

namespace engine::ui {

class Button;
class Canvas;
class Graphic;
class Joystick;

class EventSystem : public System {
 public:
  // Tags of the joysticks that follow the desktop keys and the gamepad sticks.
  static constexpr const char* kMoveJoystickTag = "joystickMove";
  static constexpr const char* kAimJoystickTag = "joystickWeapon";

  explicit EventSystem(World& world) : System(world) {}
  static EventSystem& of(World& world);

  // Runs the event path for the current frame unless it already ran in it. The frame loop calls it
  // through beginFrame, so every onPhysicsStep and onFrame sees this frame's clicks and sticks;
  // the controls also call it from their onFrame, which covers a world without the system yet.
  void update();
  void beginFrame() override { update(); }
  // Buttons of a pause panel take presses while the game is paused.
  bool runsWhilePaused() const override { return true; }

  // The keys that walk the move joystick (the player's bindings).
  MoveKeys moveKeys;

  // The topmost graphic under a point that takes part in hit-testing, or null. The point is in
  // Input's pointer units (layout units of a canvas at the default reference); each canvas tests
  // it in its own units, at the scale it is drawn with in its window (Canvas::fromPointer).
  // Screen-space canvases only, higher sortingOrder first; within a canvas in reverse draw order.
  Graphic* raycast(glm::vec2 position) const;
  // The element that handles a press at the point: the nearest Button, InputField or Joystick on
  // the hit graphic's entity or above it. Null when nothing is hit or the hit element handles
  // nothing (a panel in front of a button still takes the press away from it).
  Entity* pressTarget(glm::vec2 position) const;

  Joystick* draggedJoystick() const { return dragged_.get(); }

 private:
  void press(glm::vec2 position);
  void release(glm::vec2 position);
  void drag(glm::vec2 position);
  void cancelPress();
  void feedDesktopSticks();
  void feedStick(const char* tag, glm::vec2 value, Ref<Joystick>& last, glm::vec2& lastValue);

  int64_t lastFrame_ = -1;     // frame count of the last run
  bool held_ = false;          // the pointer is down on a press this system saw begin
  Ref<Button> pressedButton_;  // the button the pointer went down on
  Ref<Joystick> dragged_;      // the joystick the pointer is dragging
  // What was last given to each desktop joystick: an external value is written only when it
  // changes, so other sources (an autopilot) that set it in between are not overwritten.
  Ref<Joystick> moveJoystick_;
  Ref<Joystick> aimJoystick_;
  glm::vec2 moveValue_{0.0f};
  glm::vec2 aimValue_{0.0f};
};

}  // namespace engine::ui
