/*
 * Keeps timestamped positions newest first, so update() can expire them from the back, and line()
 * turns them into a ribbon shaded by age.
 */
#include "engine/render/TrailPath.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace engine {

void TrailPath::update(const glm::vec3& head, double now, bool emitting) {
  while (!points_.empty() && now - points_.back().born >= time) points_.pop_back();
  head_ = head;
  hasHead_ = emitting;
  if (!emitting) return;
  if (points_.empty() || glm::distance(points_.front().position, head) >= minVertexDistance) {
    points_.push_front({head, now});
  }
}

LineDraw TrailPath::line(double now) const {
  LineDraw draw;
  draw.worldSpace = true;
  auto add = [&](const glm::vec3& p, double born) {
    // At time 0.5, a point 0.25 s old gets t = 0.5, halfway between the start and end looks.
    const float t = time > 0 ? std::clamp(static_cast<float>((now - born) / time), 0.0f, 1.0f) : 1.0f;
    draw.points.push_back(p);
    draw.widths.push_back(startWidth + (endWidth - startWidth) * t);
    draw.colors.push_back(lerp(startColor, endColor, t));
  };
  // The head is skipped when it equals the newest point, which would give a zero-length segment.
  if (hasHead_ && !points_.empty() && points_.front().position != head_) add(head_, now);
  for (const auto& p : points_) add(p.position, p.born);
  return draw;
}

}  // namespace engine
