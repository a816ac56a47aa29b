/*
 * Recomputes the wall's local height and its material's alpha after each frame, from the parent's
 * scale and the game clock.
 */
#include "presentation/ZoneWallLook.h"

#include <cmath>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"

namespace kestrune {

void ZoneWallLook::onCreate() {
  mesh_ = get<engine::MeshRenderer>();
  if (mesh_) colour_ = mesh_->materialColor();
  // Run once now so that height and alpha are right before the first frame ends.
  onAfterFrame();
}

void ZoneWallLook::onAfterFrame() {
  const engine::Entity* parent = entity().parent();
  const float parentHeight = parent ? parent->transform().lossyScale().y : 1.0f;
  glm::vec3 scale = transform().localScale();
  // Height 6 under a parent scale of 20 gives 0.3; a parent scale near zero flattens the wall
  // instead of dividing by it.
  scale.y = parentHeight > 1e-4f ? height / parentHeight : 0.0f;
  transform().setLocalScale(scale);
  if (engine::MeshRenderer* mesh = mesh_.get()) {
    const double phase = pulseSeconds > 0 ? std::fmod(world().time().time(), double(pulseSeconds)) / pulseSeconds : 0.0;
    const float wave = 0.5f + 0.5f * float(std::sin(phase * 2.0 * 3.14159265358979));
    engine::Color c = colour_;
    c.a = alphaLow + (alphaHigh - alphaLow) * wave;
    mesh->material()->color = c;
  }
}

}  // namespace kestrune
