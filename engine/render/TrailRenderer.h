#pragma once
// A fading ribbon along the recent positions of its entity (bullet trails).
#include "engine/render/Renderer.h"
#include "engine/render/TrailPath.h"

namespace engine {

class TrailRenderer : public Renderer {
 public:
  TrailPath path;          // time, widths and colours of the ribbon
  bool emitting = true;    // false: no new points; the old ones fade out

  // Forgets every recorded point (a pooled bullet taken again must not draw a line from its
  // previous flight).
  void clear() { path.clear(); }
  void onEnable() override { path.clear(); }

  void collect(DrawList& list, const RenderContext& context) override;
};

}  // namespace engine
