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
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/System.h"
#include "engine/platform/DesktopSticks.h"

namespace engine {
class Entity;
class Input;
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

  // Keyboard and gamepad focus. The buttons that can take it are those of the topmost screen
  // canvas that shows any: active, interactable, taking presses and on screen, so an open dialog
  // on its own canvas keeps the focus to itself. A canvas that holds the move joystick leaves the
  // arrow keys to it (a battle's HUD). Tab moves to the next button in reading order, the arrow
  // keys, the gamepad's pad and left stick to the nearest one in their direction; Enter, Space
  // and the gamepad's A press it. The first move only shows the focus, on the screen's main
  // action (a button that prefers the focus) or else its first button; the first press presses
  // the main action at once, or, on a screen without one, only shows the focus too.
  std::vector<Button*> focusCandidates() const;
  Button* focusedButton() const { return focused_.get(); }
  void setFocus(Button* button);
  // Moves the focus one step as a key would: direction (unit axis) or, for a zero one, Tab.
  void moveFocus(glm::vec2 direction);

 private:
  void press(glm::vec2 position);
  void release(glm::vec2 position);
  void drag(glm::vec2 position);
  void cancelPress();
  const Input& input() const;
  void feedDesktopSticks();
  void hover(glm::vec2 position);
  static Button* firstFocus(const std::vector<Button*>& candidates);
  void navigate();
  bool typing() const;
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
  Ref<Button> hovered_;
  Ref<Button> focused_;
  Ref<Button> keyPressed_;           // pressed by Enter: its press shows until the next frame
  glm::vec2 lastPointer_{-1.0f};
  bool stickOut_ = false;            // the gamepad stick is pushed past the step threshold
  bool keyFocus_ = false;            // the keys or the pad drive the focus (until a pointer press)
};

}  // namespace engine::ui
