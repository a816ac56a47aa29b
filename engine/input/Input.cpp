/*
 * Replays the input events queued since the last frame into the state that queries read, and maps
 * keys to their names and back. Each frame first clears what lasts one frame only, then applies
 * the queue in arrival order, while held keys and the pointer position carry over.
 */
#include "engine/input/Input.h"

#include <array>

namespace engine {

namespace {
// Indexed by the value of Key, so the order must follow the enum; a missing entry would leave an
// empty name at the end.
constexpr std::array<std::string_view, static_cast<size_t>(Key::count)> kKeyNames{
    "Escape", "Enter", "Backspace", "Space", "Tab", "Left", "Right", "Up", "Down", "W", "A", "S", "D",
    "B", "C", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "T", "U", "V", "X", "Y", "Z",
    "F11", "Alt", "Start"};
}  // namespace

std::string_view keyName(Key key) {
  const auto i = static_cast<size_t>(key);
  return i < kKeyNames.size() ? kKeyNames[i] : std::string_view("?");
}

// The match is exact and case-sensitive: "W" gives Key::w, "w" gives Key::count.
Key keyNamed(std::string_view name) {
  for (size_t i = 0; i < kKeyNames.size(); ++i) {
    if (kKeyNames[i] == name) return static_cast<Key>(i);
  }
  return Key::count;
}

Key Input::firstPressedKey() const { return firstPressed_; }

void Input::beginFrame() {
  pressed_.fill(0);
  focusLost_ = false;
  firstPressed_ = Key::count;
  pointerPressed_ = false;
  pointerReleased_ = false;
  typed_.clear();
  for (Event& event : queue_) {
    switch (event.kind) {
      case EventKind::keyDown:
        // Down and up in one frame leave a count of 1 with held_ false, so the tap still
        // registers.
        pressed_[index(event.key)] += 1;
        held_[index(event.key)] = true;
        if (firstPressed_ == Key::count) firstPressed_ = event.key;
        break;
      case EventKind::keyUp:
        held_[index(event.key)] = false;
        break;
      case EventKind::pointerDown:
        pointerPosition_ = event.position;
        // A repeated down without an up between moves the pointer but is no new press.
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
      case EventKind::focusLost:
        focusLost_ = true;
        break;
    }
  }
  queue_.clear();
}

}  // namespace engine
