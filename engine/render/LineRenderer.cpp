/*
 * Queues the polyline as one draw tinted by colour times material colour; the matrix travels
 * beside the points, and fewer than two points queue nothing.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/Transform.h"

namespace engine {

void LineRenderer::collect(DrawList& list, const RenderContext& context) {
  if (points.size() < 2) return;
  LineDraw line;
  line.points = points;
  line.model = transform().worldMatrix();
  line.worldSpace = useWorldSpace;
  line.loop = loop;
  line.width = width;
  line.color = color * materialColor();
  if (const auto& m = materialInUse()) line.texture = m->texture;
  line.sort = context.sort;
  list.lines.push_back(std::move(line));
}

}  // namespace engine
