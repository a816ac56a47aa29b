#include "engine/input/Input.h"

namespace engine {

void Input::beginFrame() {
  pressed_.fill(0);
  pointerPressed_ = false;
  pointerReleased_ = false;
  typed_.clear();
  for (Event& event : queue_) {
    switch (event.kind) {
      case EventKind::keyDown:
        pressed_[index(event.key)] += 1;
        held_[index(event.key)] = true;
        break;
      case EventKind::keyUp:
        held_[index(event.key)] = false;
        break;
      case EventKind::pointerDown:
        pointerPosition_ = event.position;
        if (!pointerHeld_) pointerPressed_ = true;
        pointerHeld_ = true;
        break;
      case EventKind::pointerMove:
        pointerPosition_ = event.position;
        break;
      case EventKind::pointerUp:
        pointerPosition_ = event.position;
        if (pointerHeld_) pointerReleased_ = true;
        pointerHeld_ = false;
        break;
      case EventKind::secondaryDown:
      case EventKind::secondaryUp:
        // Like a move, so that a hold shows where it points; it is never a press or a click.
        pointerPosition_ = event.position;
        secondaryHeld_ = event.kind == EventKind::secondaryDown;
        break;
      case EventKind::text:
        typed_ += event.text;
        break;
    }
  }
  queue_.clear();
}

}  // namespace engine
