/*
 * Edits a UTF-8 string with the bytes typed in a frame and shows it, or the placeholder, in the
 * display Text. onFrame runs the event path first, so a press can change the focus before input is
 * applied.
 */
#include "engine/ui/InputField.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {
namespace {

size_t codePoints(const std::string& s) {
  size_t n = 0;
  // Continuation bytes look like 10xxxxxx and are skipped, so the two bytes C3 A9 count as one.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Removes bytes from the end up to and including a lead byte, so no half character stays behind.
void popCodePoint(std::string& s) {
  while (!s.empty()) {
    const unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}

}  // namespace

void InputField::setText(std::string value) {
  std::erase_if(value, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
  text = std::move(value);
  show();
}

void InputField::blur() {
  if (!focused) return;
  // Cleared before the callback, so a blur() made from inside onEndEdit returns at once.
  focused = false;
  if (onEndEdit) onEndEdit(text);
}

size_t InputField::caret() const { return codePoints(text); }

void InputField::focus() {
  focused = true;
  justFocused_ = true;
}

void InputField::onFrame() {
  EventSystem::of(world()).update();  // a press this frame may focus or blur this field
  if (!focused) {
    justFocused_ = false;
    show();
    return;
  }
  const Input& input = world().input();
  for (unsigned char c : input.typedText()) {
    if (c < 0x20 || c == 0x7F) continue;  // no control characters in a field
    if (characterLimit && (c & 0xC0) != 0x80 && codePoints(text) >= characterLimit) continue;
    text.push_back(static_cast<char>(c));
  }
  for (int i = 0; i < input.keyPressCount(Key::backspace); ++i) popCodePoint(text);
  show();
  if (input.keyPressed(Key::enter) && !justFocused_) blur();
  justFocused_ = false;
}

void InputField::show() {
  if (Text* display = textDisplay.get()) {
    display->wrap = false;
    display->text = text.empty() && !focused ? placeholder : text;
  }
}

}  // namespace engine::ui
