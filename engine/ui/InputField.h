#pragma once
// An editable single-line text. While focused it takes typed text and backspace from Input. The
// text never wraps: its display is kept to one line (and the renderer cuts it at the field's box).
#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace engine::ui {

class InputField : public Component {
 public:
  std::string text;
  std::string placeholder;
  size_t characterLimit = 0;          // 0: no limit (counted in UTF-8 code points)
  bool focused = false;
  Ref<Text> textDisplay;              // the Text that shows the content (or the placeholder)
  std::function<void(const std::string&)> onEndEdit;  // focus left or enter pressed

  void setText(std::string value);  // line breaks and other control characters are left out
  // Starts typing; the Enter that focused it (from the keys) does not end it in the same frame.
  void focus();
  void blur();                        // leaves focus and reports onEndEdit
  size_t caret() const;               // caret position in code points (at the end)
  // Runs the UI event path first (see EventSystem), then applies this frame's typed text,
  // backspace and enter while focused.
  void onFrame() override;

 private:
  void show();
  bool justFocused_ = false;  // focused during this frame's event pass
};

}  // namespace engine::ui
