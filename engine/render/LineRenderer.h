#pragma once
// A polyline ribbon: points in world space, or in the entity's local space when useWorldSpace is
// false (the line then moves and turns with its entity).
#include <vector>

#include <glm/vec3.hpp>

#include "engine/render/Renderer.h"

namespace engine {

class LineRenderer : public Renderer {
 public:
  std::vector<glm::vec3> points;
  float width = 0.1f;         // world units
  Color color;                // multiplied by the material's colour when a material is set
  bool useWorldSpace = true;
  bool loop = false;          // close the line from the last point back to the first

  void setPositions(std::vector<glm::vec3> positions) { points = std::move(positions); }
  std::size_t positionCount() const { return points.size(); }

  void collect(DrawList& list, const RenderContext& context) override;
};

}  // namespace engine
