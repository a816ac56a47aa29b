#pragma once
// A line or block of text.
#include <string>

#include "engine/ui/Graphic.h"

namespace engine::ui {

enum class TextAlign { left, center, right };

class Text : public Graphic {
 public:
  std::string text;
  float fontSize = 24.0f;   // canvas units
  bool bold = false;
  TextAlign align = TextAlign::center;
  bool wrap = true;         // wrap at the rectangle's width
  // The player's text size: every text is drawn this many times its font size (1 by default).
  static inline float sizeScale = 1.0f;
  // Height the text needs at its rectangle's width, in canvas units. The renderer measures with
  // the real font; headless, a fixed-width estimate keeps layouts that grow with text working.
  float preferredHeight() const;
  float preferredHeight(float width) const;
};

}  // namespace engine::ui
