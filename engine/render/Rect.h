#pragma once
// An axis-aligned rectangle in canvas units (origin bottom-left, y up).
#include <glm/vec2.hpp>

namespace engine {

struct Rect {
  float x = 0.0f;       // left edge
  float y = 0.0f;       // bottom edge
  float width = 0.0f;
  float height = 0.0f;

  float right() const { return x + width; }
  float top() const { return y + height; }
  glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool contains(glm::vec2 p) const { return p.x >= x && p.x <= right() && p.y >= y && p.y <= top(); }
  bool operator==(const Rect&) const = default;
};

}  // namespace engine
