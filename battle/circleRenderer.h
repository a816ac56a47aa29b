#pragma once
// An ellipse outline in the object's local x-y plane, rebuilt on request (apply).
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/fwd.h"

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
  engine::Ref<engine::LineRenderer> line;  // the object's line renderer, fetched when the outline is built
  std::vector<glm::vec3> points_;
};

}  // namespace kestrune
