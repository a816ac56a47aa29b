/*
 * Feeds the entity's position to the path on each collect, then queues the ribbon tinted by the
 * material colour.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/core/Transform.h"

namespace engine {

void TrailRenderer::collect(DrawList& list, const RenderContext& context) {
  path.update(transform().position(), context.time, emitting);
  LineDraw line = path.line(context.time);
  // One point makes no segment.
  if (line.points.size() < 2) return;
  const Color tint = materialColor();
  for (auto& c : line.colors) c = c * tint;
  line.sort = context.sort;
  list.lines.push_back(std::move(line));
}

}  // namespace engine
