#pragma once
// An ellipse outline in the object's local x-y plane, rebuilt on request (apply).
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace kestrune {

class circleRenderer : public engine::Component {
 public:
  int segments = 0;     // straight segments of the outline
  float xradius = 0;    // world units along local x, before the object's scale
  float yradius = 0;    // world units along local y
  bool apply = false;   // rebuild in the next frame, then cleared

  void onFrame() override;

  // The outline's points, local to the object; the last repeats the first.
  const std::vector<glm::vec3>& points() const { return points_; }

 private:
  // Left to bind when rendering lands: the object's line renderer (`line`) takes these points
  // as local points, point count segments + 1.
  void applyToLine();

  std::vector<glm::vec3> points_;
};

}  // namespace kestrune
