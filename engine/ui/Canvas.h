#pragma once
// Root of a tree of UI elements. The canvas is laid out at its reference resolution and scaled
// to the window by the renderer, so element sizes stay the same relative to the screen.
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine::ui {

class Canvas : public Component {
 public:
  static constexpr glm::vec2 kDefaultReference{1280.0f, 720.0f};
  glm::vec2 referenceResolution = kDefaultReference;  // canvas units
  int sortingOrder = 0;                                // higher canvases draw on top
  // World-space canvases (name tags, damage numbers) are drawn in the 3D scene at their entity;
  // worldScale converts canvas units to world units there.
  bool worldSpace = false;
  float worldScale = 0.01f;
};

}  // namespace engine::ui
