#pragma once
// The recent positions of a moving thing, for a fading ribbon behind it. A point is added when
// the thing has moved at least minVertexDistance from the last one and is dropped `time`
// seconds after it was added; width and colour run from start (newest) to end (oldest).
#include <deque>

#include <glm/vec3.hpp>

#include "engine/render/Color.h"
#include "engine/render/DrawList.h"

namespace engine {

class TrailPath {
 public:
  float time = 0.5f;               // seconds a point lives
  float minVertexDistance = 0.1f;  // world units between recorded points
  float startWidth = 0.2f;         // world units at the head
  float endWidth = 0.0f;           // world units at the tail
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};

  // Records the head position at game time now (seconds) and drops expired points.
  void update(const glm::vec3& head, double now, bool emitting = true);
  void clear() { points_.clear(); }
  std::size_t pointCount() const { return points_.size(); }

  // The ribbon from the newest point to the oldest, with the head as its first point.
  LineDraw line(double now) const;

 private:
  struct Point {
    glm::vec3 position;
    double born;  // seconds of game time
  };
  std::deque<Point> points_;  // newest first
  glm::vec3 head_{0.0f};
  bool hasHead_ = false;
};

}  // namespace engine
