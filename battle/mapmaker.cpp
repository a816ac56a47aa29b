/*
 * Fills a square grid on creation, one randomly picked and randomly turned prop per cell.
 */
#include "battle/mapmaker.h"

#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/util/Random.h"

namespace kestrune {

void mapmaker::onCreate() {
  if (mapstuf.empty()) return;
  engine::World& w = world();
  for (int i = 0; i < kGridSize; ++i) {
    for (int j = 0; j < kGridSize; ++j) {
      const engine::Template* prop = mapstuf[size_t(w.random().range(0, int(mapstuf.size())))];
      // Drawn before the null check, so an empty entry uses as many random numbers as a filled
      // one.
      const int degrees = w.random().range(0, 360);
      if (!prop) continue;
      const glm::vec3 position = startpos + glm::vec3(distance * float(i), kDropHeight, distance * float(j));
      w.spawn(*prop, position, engine::math::euler(0.0f, float(degrees), 0.0f));
    }
  }
}

}  // namespace kestrune
