/*
 * Converts between window pixels, pointer units and this canvas's layout units. The scalers are
 * built on the spot from the scaled reference and match, so a change to either shows at the next
 * call. Without a positive window size the results fall back to the reference rectangle.
 */
#include "engine/ui/Canvas.h"

#include "engine/render/CanvasScaler.h"

namespace engine::ui {
namespace {

bool hasScreen(glm::vec2 pixels) { return pixels.x > 0.0f && pixels.y > 0.0f; }

}  // namespace

float Canvas::scaleFactor() const {
  if (!hasScreen(screenPixels)) return 1.0f;
  return CanvasScaler{scaledReference(), match}.scaleFactor(screenPixels);
}

Rect Canvas::visibleRect() const {
  if (!hasScreen(screenPixels)) return {{0.0f, 0.0f}, scaledReference()};
  const CanvasScaler scaler{scaledReference(), match};
  Rect rect;
  rect.min = -scaler.layoutOffset(screenPixels);
  rect.max = rect.min + scaler.canvasSize(screenPixels);
  return rect;
}

Rect Canvas::layoutRect() const {
  return fitScreen ? visibleRect() : Rect{{0.0f, 0.0f}, scaledReference()};
}

glm::vec2 Canvas::fromPointer(glm::vec2 pointer) const {
  const glm::vec2 reference = scaledReference();
  if (reference == kDefaultReference) return pointer;
  // With no window the two references map proportionally: against a 640x360 reference, pointer
  // (640, 360) becomes (320, 180).
  if (!hasScreen(screenPixels)) return pointer * reference / kDefaultReference;
  // Through window pixels (measured from the bottom-left): the pointer's scaler and this one's.
  const CanvasScaler pointerScaler{kDefaultReference, match};
  const CanvasScaler own{reference, match};
  const glm::vec2 pixel = (pointer + pointerScaler.layoutOffset(screenPixels)) * pointerScaler.scaleFactor(screenPixels);
  return pixel / own.scaleFactor(screenPixels) - own.layoutOffset(screenPixels);
}

}  // namespace engine::ui
