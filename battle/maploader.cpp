/*
 * Draws one map layout and one ground material at random on creation, independently of each other;
 * an empty list skips its draw, so without materials the ground keeps the one it has.
 */
#include "battle/maploader.h"

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/util/Random.h"

namespace kestrune {

void maploader::onCreate() {
  engine::World& w = world();
  if (!maps.empty()) {
    const engine::Template* chosen = maps[size_t(w.random().range(0, int(maps.size())))];
    if (chosen) layout_ = &w.spawn(*chosen, glm::vec3(0.0f, 0.0f, kLayoutZ));
  }
  if (!groundMats.empty()) {
    const engine::MaterialPtr& material = groundMats[size_t(w.random().range(0, int(groundMats.size())))];
    if (Ground) Ground->setMaterial(material);
  }
}

}  // namespace kestrune
