/*
 * Tallies the draw list by kind, starting from zero on each call; particles are summed across
 * their draws, the other kinds counted per entry.
 */
#include "engine/render/NullRenderDevice.h"

namespace engine {

void NullRenderDevice::render(const DrawList& list) {
  stats_ = {};
  stats_.meshes = static_cast<int>(list.meshes.size());
  stats_.sprites = static_cast<int>(list.sprites.size());
  stats_.lines = static_cast<int>(list.lines.size());
  for (const auto& p : list.particles) stats_.particles += static_cast<int>(p.particles.size());
  stats_.uiItems = static_cast<int>(list.ui.size());
  stats_.worldUiItems = static_cast<int>(list.worldUi.size());
}

}  // namespace engine
