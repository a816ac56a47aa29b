/*
 * Works out a UI element's rectangle on demand, storing no result. worldRect and parentRect call
 * each other up the entity tree until a canvas or the default reference size ends the climb. The
 * position lives in the entity's transform, not in the layout.
 */
#include "engine/core/Entity.h"
#include "engine/ui/RectLayout.h"

#include "engine/ui/Canvas.h"

namespace engine::ui {

glm::vec2 RectLayout::anchoredPosition() const { return glm::vec2(transform().localPosition()); }

void RectLayout::setAnchoredPosition(glm::vec2 position) {
  const glm::vec3 local = transform().localPosition();
  // Keeps z, since the layout only owns x and y.
  transform().setLocalPosition({position.x, position.y, local.z});
}

Rect RectLayout::parentRect() const {
  // Ancestors with neither component are skipped; where one has both, its layout wins.
  for (Entity* parent = entity().parent(); parent; parent = parent->parent()) {
    if (const RectLayout* layout = parent->get<RectLayout>()) return layout->worldRect();
    if (const Canvas* canvas = parent->get<Canvas>()) return canvas->worldSpace ? Rect{{0.0f, 0.0f}, canvas->referenceResolution} : canvas->layoutRect();
  }
  return {{0.0f, 0.0f}, Canvas::kDefaultReference};
}

glm::vec2 RectLayout::size() const {
  const glm::vec2 parentSize = parentRect().size();
  return parentSize * (anchorMax - anchorMin) + sizeDelta;
}

void RectLayout::setSize(glm::vec2 wanted) {
  const glm::vec2 parentSize = parentRect().size();
  // Can be negative: anchors 0 to 1 in a parent 200 wide with 150 wanted give -50.
  sizeDelta = wanted - parentSize * (anchorMax - anchorMin);
}

Rect RectLayout::worldRect() const {
  const Rect parent = parentRect();
  const glm::vec2 parentSize = parent.size();
  const glm::vec2 anchorLow = parent.min + parentSize * anchorMin;
  const glm::vec2 anchorHigh = parent.min + parentSize * anchorMax;
  // The pivot stands at the point between the anchors given by the pivot fraction, moved by the
  // anchored position; local scale grows the rectangle about the pivot.
  const glm::vec2 reference = anchorLow + (anchorHigh - anchorLow) * pivot;
  const glm::vec3 scale = transform().localScale();
  const glm::vec2 ownSize = size() * glm::vec2(scale.x, scale.y);
  const glm::vec2 pivotPoint = reference + anchoredPosition();
  Rect rect;
  // With pivot 0.5, pivotPoint 100 and ownSize 40, min is 80 and max 120.
  rect.min = pivotPoint - ownSize * pivot;
  rect.max = rect.min + ownSize;
  return rect;
}

}  // namespace engine::ui
