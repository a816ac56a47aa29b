#pragma once
// Base of UI elements that draw something with a colour: texts and images.
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine::ui {

class Graphic : public Component {
 public:
  glm::vec4 color{1.0f};        // red, green, blue, alpha in [0, 1]
  bool raycastTarget = true;    // takes part in pointer hit-testing

  // Opacity through every CanvasGroup above and on this element (product of their alphas).
  float groupAlpha() const;
};

}  // namespace engine::ui
