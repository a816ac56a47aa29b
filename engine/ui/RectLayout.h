#pragma once
// Layout rectangle of a UI element, in canvas units (the canvas is scaled from its reference
// resolution to the window). The element's pivot sits at its anchor reference point plus the
// anchored position; the anchored position is the entity's local position (x, y), so moving the
// entity and setting the anchored position are the same thing.
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine::ui {

struct Border {
  int top = 0;
  int bottom = 0;
  int left = 0;
  int right = 0;
};

struct Rect {
  glm::vec2 min{0.0f};  // bottom-left corner, canvas units
  glm::vec2 max{0.0f};  // top-right corner
  glm::vec2 size() const { return max - min; }
  glm::vec2 center() const { return (min + max) * 0.5f; }
  bool contains(glm::vec2 point) const {
    return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
  }
};

class RectLayout : public Component {
 public:
  glm::vec2 anchorMin{0.5f};  // fraction of the parent rectangle
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};      // fraction of this rectangle
  glm::vec2 sizeDelta{100.0f, 100.0f};  // size beyond the anchors' span, canvas units

  glm::vec2 anchoredPosition() const;
  void setAnchoredPosition(glm::vec2 position);
  // Size of the rectangle: the anchors' span of the parent plus sizeDelta.
  glm::vec2 size() const;
  void setSize(glm::vec2 size);  // sets sizeDelta so that size() == size
  // The rectangle in canvas coordinates, through every ancestor with a RectLayout (a root element
  // spans its canvas's Canvas::layoutRect).
  Rect worldRect() const;
  // The parent's rectangle; the canvas rectangle for a root element.
  Rect parentRect() const;
};

}  // namespace engine::ui
