/*
 * Feeds the emitter the entity's current position and the world's visual random source, and packs
 * its live particles into one ParticleDraw per collect().
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/Transform.h"
#include "engine/render/VisualRandom.h"
#include "engine/util/Random.h"

namespace engine {

void ParticleSystem::play() {
  pendingPlay_ = false;
  emitter_.play(VisualRandom::of(world()), transform().position());
}

void ParticleSystem::emit(int count) {
  emitter_.emit(count, VisualRandom::of(world()), transform().position());
}

void ParticleSystem::simulate(float dt) {
  // A start left pending by onEnable() happens here, ahead of the step; play() clears the flag, so
  // it fires once.
  if (pendingPlay_) play();
  emitter_.simulate(dt, VisualRandom::of(world()), transform().position());
}

void ParticleSystem::collect(DrawList& list, const RenderContext& context) {
  if (emitter_.particles().empty()) return;
  ParticleDraw draw;
  draw.texture = texture;
  draw.origin = transform().position();
  draw.sort = context.sort;
  emitter_.appendTo(draw);
  const Color tint = materialColor();
  // Tinting touches the draw's own particles, so it does not build up in the emitter from frame to
  // frame.
  if (tint != Color::white())
    for (auto& p : draw.particles) p.color = p.color * tint;
  list.particles.push_back(std::move(draw));
}

}  // namespace engine
