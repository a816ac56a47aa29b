/*
 * Polls a flag each frame and, when it is set, relabels the renderers found under one object.
 */
#include "presentation/setorder.h"

#include <vector>

#include "engine/core/Entity.h"
#include "engine/render/Renderer.h"
#include "engine/util/Log.h"

namespace kestrune {

void setorder::onFrame() {
  if (!applybutton) return;
  // Cleared before the work, so one setting gives one run even with orderobj unset, which logs 0
  // renderers.
  applybutton = false;
  std::vector<engine::Renderer*> found;
  if (orderobj) orderobj->getAllInChildren(found);
  for (engine::Renderer* renderer : found) {
    if (renderer->sortingLayerName != kSparedLayer) {
      renderer->sortingLayerName = sortingLayerName;
      renderer->sortingOrder = sortingOrder;
    } else {
      engine::log::line("undergame layer found");
    }
  }
  // The count includes the spared renderers.
  engine::log::line(std::to_string(found.size()) + " renderers done for: " + (orderobj ? orderobj->name() : ""));
}

}  // namespace kestrune
