#pragma once
// The order in which a device draws the world items of a DrawList. Opaque meshes come first
// (the depth buffer sorts them); then every transparent item — sprites, lines, particles and
// world-space UI and meshes whose colour has alpha below 1 — by layer index, then order within the layer, then
// back to front by depth along the view direction. Ties keep submission order.
#include <cstddef>
#include <vector>

#include "engine/render/DrawList.h"

namespace engine {

enum class DrawKind { mesh, sprite, line, particles, worldUi };

struct DrawRef {
  DrawKind kind = DrawKind::mesh;
  std::size_t index = 0;  // into the DrawList vector of that kind
  bool transparent = false;
  SortKey sort;
  float depth = 0.0f;     // world units along the camera's forward axis
};

std::vector<DrawRef> drawOrder(const DrawList& list);

}  // namespace engine
