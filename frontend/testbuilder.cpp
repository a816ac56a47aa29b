#include "frontend/testbuilder.h"

#include "engine/core/World.h"

namespace kestrune {

void testbuilder::addobject(int posx, int posy) {
  if (!prefab) return;
  world().spawn(*prefab, glm::vec3(float(posx), 0.0f, float(posy)), glm::quat(1, 0, 0, 0));
}

void testbuilder::onFirstFrame() {
  // One placement attempt at cell (x, z). False when the budget is gone, which ends the segment.
  // Segments that pass through the origin skip it there (it is placed once, by segment 1 of
  // ring 0) while still spending the unit.
  auto attempt = [this](int x, int z, bool skipOrigin) {
    if (gridcount < 0) return false;
    gridcount -= 1;
    const int wx = x * gridsize;
    const int wz = z * gridsize;
    if (!(skipOrigin && wx == 0 && wz == 0)) addobject(wx, wz);
    return true;
  };
  for (int i = 0; i < gridlengh; ++i) {
    if (gridcount < 0) return;
    for (int z = 0; z <= i; ++z) if (!attempt(i, z, false)) break;           // right edge, up
    for (int x = 0; x < i; ++x) if (!attempt(x, i, false)) break;            // top edge, right half
    for (int z = 0; z <= i; ++z) if (!attempt(-i, z, true)) break;           // left edge, up
    for (int x = 1; x < i; ++x) if (!attempt(-x, i, false)) break;           // top edge, left half
    for (int z = 1; z <= i; ++z) if (!attempt(-i, -z, false)) break;         // left edge, down
    for (int x = 1; x < i; ++x) if (!attempt(-x, -i, false)) break;          // bottom edge, left half
    for (int z = 1; z <= i; ++z) if (!attempt(i, -z, true)) break;           // right edge, down
    for (int x = 0; x < i; ++x) if (!attempt(x, -i, false)) break;           // bottom edge, right half
  }
}

}  // namespace kestrune
