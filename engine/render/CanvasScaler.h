#pragma once
// Maps window pixels to canvas units. The UI is laid out for a reference resolution (1280 x 720);
// at other sizes the canvas is scaled by a blend of the width and height ratios, so a HUD keeps
// its proportions when the window is resized and only the free space grows.
#include <glm/vec2.hpp>

namespace engine {

struct CanvasScaler {
  glm::vec2 referenceResolution{1280.0f, 720.0f};  // canvas units
  float match = 0.5f;  // 0: follow the width ratio, 1: follow the height ratio; blended in log2

  // Window pixels per canvas unit.
  float scaleFactor(glm::vec2 screenPixels) const;
  // Canvas size in canvas units for a window of that many pixels.
  glm::vec2 canvasSize(glm::vec2 screenPixels) const;
  // Window pixel (origin top-left, y down, as windowing systems report) to canvas units
  // (origin bottom-left, y up).
  glm::vec2 screenToCanvas(glm::vec2 pixel, glm::vec2 screenPixels) const;

  // UI layouts span exactly the reference resolution; in a window of another aspect that
  // rectangle is centred in the canvas. Offset of its bottom-left corner, canvas units.
  glm::vec2 layoutOffset(glm::vec2 screenPixels) const;
  // Window pixel to layout units (what RectLayout rectangles and Input's pointer use).
  glm::vec2 screenToLayout(glm::vec2 pixel, glm::vec2 screenPixels) const {
    return screenToCanvas(pixel, screenPixels) - layoutOffset(screenPixels);
  }
};

}  // namespace engine
