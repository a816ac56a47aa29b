#pragma once
// An opacity that applies to an element and all its children.
#include "engine/core/Component.h"

namespace engine::ui {

class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;           // 0 invisible .. 1 opaque
  bool interactable = true;     // buttons and fields below take input
  bool blocksRaycasts = true;   // elements below take part in hit-testing
};

}  // namespace engine::ui
