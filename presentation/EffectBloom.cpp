/*
 * Drives an object's scale and its material's alpha from one age counter, restarted at each
 * enabling: progress turns the age into a fraction, and apply turns that fraction into the look.
 */
#include "presentation/EffectBloom.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"

namespace kestrune {

void EffectBloom::onCreate() {
  mesh_ = get<engine::MeshRenderer>();
  if (mesh_) colour_ = mesh_->materialColor();
}

void EffectBloom::onEnable() {
  age_ = 0;
  apply();
}

void EffectBloom::onFrame() {
  age_ += world().time().delta();
  apply();
}

float EffectBloom::progress() const {
  if (seconds <= 0) return 1.0f;
  // The remainder stays below seconds, so a looping effect does not reach 1 and its mesh stays
  // visible.
  if (loop) return std::fmod(age_ + phase, seconds) / seconds;
  return std::clamp(age_ / seconds, 0.0f, 1.0f);
}

void EffectBloom::apply() {
  const float t = progress();
  // At t = 0.5 grow is already 0.75, while the alpha below has dropped to a quarter of startAlpha.
  const float grow = 1.0f - (1.0f - t) * (1.0f - t);  // ease out: fast at first
  transform().setLocalScale(startScale + (endScale - startScale) * grow);
  if (engine::MeshRenderer* mesh = mesh_.get()) {
    engine::Color c = colour_;
    c.a = startAlpha * (1.0f - t) * (1.0f - t);
    mesh->material()->color = c;
    mesh->visible = t < 1.0f;
  }
}

}  // namespace kestrune
