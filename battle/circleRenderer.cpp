/*
 * Turns a set apply flag into one rebuild of the ellipse, handing the points to the line renderer
 * if the object has one.
 */
#include "battle/circleRenderer.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/Entity.h"
#include "engine/render/LineRenderer.h"

namespace kestrune {

void circleRenderer::onFrame() {
  if (!apply) return;
  apply = false;
  line = get<engine::LineRenderer>();
  points_.clear();
  const int count = segments + 1;
  if (count > 0) {
    points_.reserve(size_t(count));
    float angle = 20;  // degrees
    for (int i = 0; i < count; ++i) {
      const float radians = glm::radians(angle);
      points_.emplace_back(std::sin(radians) * xradius, std::cos(radians) * yradius, 0.0f);
      // With 4 segments the angles are 20, 110, 200, 290 and 380 degrees, so the fifth point
      // closes the outline.
      angle += 360.0f / float(segments);
    }
  }
  if (line) {
    line->useWorldSpace = false;  // the outline moves, turns and scales with its object
    line->points = points_;
  }
}

}  // namespace kestrune
