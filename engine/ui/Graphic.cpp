/*
 * Multiplies group alphas from the element up to the root: two nested groups at 0.5 give 0.25.
 */
#include "engine/core/Entity.h"
#include "engine/ui/Graphic.h"

#include "engine/ui/CanvasGroup.h"

namespace engine::ui {

float Graphic::groupAlpha() const {
  float alpha = 1.0f;
  for (const Entity* e = &entity(); e; e = e->parent()) {
    if (const CanvasGroup* group = e->get<CanvasGroup>()) alpha *= group->alpha;
  }
  return alpha;
}

}  // namespace engine::ui
