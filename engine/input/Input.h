#pragma once
// What the player did this frame: the back key, the primary pointer, keys, gamepad sticks and
// typed text. The platform layer (or a test, or the autopilot) feeds events at any time; they take
// effect at the start of the next frame, so a press and a release queued together are both seen.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// The keys the game reads: letters by their position on a US layout, the gamepad's Start button
// and either Alt key as keys of their own.
enum class Key : uint8_t {
  escape, enter, backspace, space, tab, left, right, up, down, w, a, s, d,
  b, c, e, f, g, h, i, j, k, l, m, n, o, p, q, r, t, u, v, x, y, z,
  f11, alt, gamepadStart,
  count
};

// The name a player reads ("W", "Up", "Escape"), and the key of such a name (count when none).
std::string_view keyName(Key key);
Key keyNamed(std::string_view name);

class Input {
 public:
  // ---- queries, valid for the current frame ----
  bool backPressed() const { return keyPressed(Key::escape); }   // the device back key
  bool pointerPressed() const { return pointerPressed_; }         // primary pointer went down
  bool pointerReleased() const { return pointerReleased_; }
  bool pointerHeld() const { return pointerHeld_; }
  glm::vec2 pointerPosition() const { return pointerPosition_; }  // canvas units, origin bottom-left
  bool keyHeld(Key key) const { return held_[index(key)]; }
  bool keyPressed(Key key) const { return pressed_[index(key)] > 0; }
  int keyPressCount(Key key) const { return pressed_[index(key)]; }  // repeats within one frame count
  glm::vec2 stick(int index) const { return index >= 0 && index < 2 ? sticks_[index] : glm::vec2(0.0f); }
  // The secondary pointer button (a mouse's right button) is held; the pointer position tells where.
  bool secondaryHeld() const { return secondaryHeld_; }
  const std::string& typedText() const { return typed_; }
  bool focusLost() const { return focusLost_; }  // the window lost the keyboard's focus
  // The first key pressed this frame (count when none): what a key-binding prompt takes.
  Key firstPressedKey() const;

  // ---- feeding ----
  void keyDown(Key key) { queue_.push_back({EventKind::keyDown, key, {}, {}}); }
  void keyUp(Key key) { queue_.push_back({EventKind::keyUp, key, {}, {}}); }
  void tapKey(Key key) {
    keyDown(key);
    keyUp(key);
  }
  void pressBack() { tapKey(Key::escape); }
  void pointerDown(glm::vec2 position) { queue_.push_back({EventKind::pointerDown, Key::count, position, {}}); }
  void pointerMove(glm::vec2 position) { queue_.push_back({EventKind::pointerMove, Key::count, position, {}}); }
  void pointerUp(glm::vec2 position) { queue_.push_back({EventKind::pointerUp, Key::count, position, {}}); }
  void tap(glm::vec2 position) {
    pointerDown(position);
    pointerUp(position);
  }
  void secondaryDown(glm::vec2 position) { queue_.push_back({EventKind::secondaryDown, Key::count, position, {}}); }
  void secondaryUp(glm::vec2 position) { queue_.push_back({EventKind::secondaryUp, Key::count, position, {}}); }
  void setStick(int index, glm::vec2 value) {
    if (index >= 0 && index < 2) sticks_[index] = value;
  }
  void typeText(std::string text) { queue_.push_back({EventKind::text, Key::count, {}, std::move(text)}); }
  void loseFocus() { queue_.push_back({EventKind::focusLost, Key::count, {}, {}}); }

  // Called by the World at the start of every frame.
  void beginFrame();

 private:
  enum class EventKind : uint8_t { keyDown, keyUp, pointerDown, pointerMove, pointerUp, secondaryDown, secondaryUp, text, focusLost };
  struct Event {
    EventKind kind;
    Key key;
    glm::vec2 position;
    std::string text;
  };
  static size_t index(Key key) { return static_cast<size_t>(key); }

  std::vector<Event> queue_;
  std::array<bool, static_cast<size_t>(Key::count)> held_{};
  std::array<int, static_cast<size_t>(Key::count)> pressed_{};
  bool pointerPressed_ = false;
  bool pointerReleased_ = false;
  bool pointerHeld_ = false;
  bool secondaryHeld_ = false;
  glm::vec2 pointerPosition_{0.0f};
  std::array<glm::vec2, 2> sticks_{glm::vec2(0.0f), glm::vec2(0.0f)};
  std::string typed_;
  bool focusLost_ = false;
  Key firstPressed_ = Key::count;
};

}  // namespace engine
