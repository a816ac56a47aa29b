/*
 * Copies the layer and order to the renderer once, so later changes to these fields do not reach
 * it.
 */
#include "presentation/SetSortingLayer.h"

#include "engine/core/Entity.h"
#include "engine/render/Renderer.h"

namespace kestrune {

void SetSortingLayer::onFirstFrame() {
  engine::Renderer* renderer = get<engine::Renderer>();
  if (!renderer) return;
  renderer->sortingLayerName = sortingLayerName;
  renderer->sortingOrder = sortingOrder;
}

}  // namespace kestrune
