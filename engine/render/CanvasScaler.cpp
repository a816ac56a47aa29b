/*
 * All conversions derive from scaleFactor(), which falls back to 1 for an empty window or
 * reference.
 */
#include "engine/render/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace engine {

float CanvasScaler::scaleFactor(glm::vec2 screen) const {
  if (screen.x <= 0 || screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0)
    return 1.0f;
  const float t = std::clamp(match, 0.0f, 1.0f);
  // In log2, doubling and halving cancel: 2560 x 360 gives 1 and -1, so match 0.5 yields a factor
  // of 1.
  const float logWidth = std::log2(screen.x / referenceResolution.x);
  const float logHeight = std::log2(screen.y / referenceResolution.y);
  return std::exp2(logWidth + (logHeight - logWidth) * t);
}

glm::vec2 CanvasScaler::canvasSize(glm::vec2 screen) const { return screen / scaleFactor(screen); }

glm::vec2 CanvasScaler::screenToCanvas(glm::vec2 pixel, glm::vec2 screen) const {
  const float s = scaleFactor(screen);
  return {pixel.x / s, (screen.y - pixel.y) / s};
}

// Negative along an axis where the canvas is smaller than the reference.
glm::vec2 CanvasScaler::layoutOffset(glm::vec2 screen) const {
  return (canvasSize(screen) - referenceResolution) * 0.5f;
}

}  // namespace engine
