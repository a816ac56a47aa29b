#include "engine/core/Entity.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectLayout.h"

namespace engine::ui {

float Text::preferredHeight() const {
  const RectLayout* layout = get<RectLayout>();
  return preferredHeight(layout ? layout->size().x : 1e9f);
}

float Text::preferredHeight(float width) const {
  // Average glyph of the UI font is about 0.55 of its size wide; lines are 1.2 sizes apart.
  const float glyph = fontSize * 0.55f;
  const size_t perLine = wrap ? std::max<size_t>(1, size_t(std::max(1.0f, width) / glyph)) : SIZE_MAX;
  size_t lines = 0;
  size_t column = 0;
  for (char c : text) {
    if (c == '\n') {
      ++lines;
      column = 0;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++column > perLine) {
      ++lines;
      column = 1;
    }
  }
  ++lines;
  return float(lines) * fontSize * 1.2f;
}

}  // namespace engine::ui
