/*
 * Spawns, moves and retires particles, then turns the survivors into quads. play() resets the
 * emission clock and fires the burst, simulate() advances the particles and pays out the rate
 * through emit(), and appendTo() reads the result. Randomness comes from the caller's generator,
 * so the order of draws in emit() affects repeatability.
 */
#include "engine/render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/util/Random.h"

namespace engine {

void ParticleEmitter::play(Random& random, const glm::vec3& origin) {
  emitting_ = true;
  emittedFor_ = 0.0f;
  emitDebt_ = 0.0f;
  // A nonzero burst emits at least one particle however low the density, room permitting.
  if (settings.burst > 0) emit(std::max(1, static_cast<int>(std::lround(settings.burst * density))), random, origin);
}

void ParticleEmitter::emit(int count, Random& random, const glm::vec3& origin) {
  const glm::vec3 main = glm::length(settings.direction) > 0 ? glm::normalize(settings.direction)
                                                             : glm::vec3(0, 1, 0);
  for (int i = 0; i < count; ++i) {
    if (static_cast<int>(particles_.size()) >= settings.maxParticles) return;
    Particle p;
    p.position = origin + random.insideUnitSphere() * settings.shapeRadius;
    glm::vec3 dir = glm::mix(main, random.onUnitSphere(), std::clamp(settings.spread, 0.0f, 1.0f));
    // Below full spread, backward directions are mirrored into the forward half; at spread 1 they
    // are kept.
    if (glm::dot(dir, main) < 0 && settings.spread < 1.0f) dir = glm::reflect(dir, main);
    if (glm::length(dir) < 1e-5f) dir = main;
    const float speed = settings.speed * (1.0f - settings.speedSpread * random.value());
    p.velocity = glm::normalize(dir) * speed;
    // The floor keeps the age / lifetime division in appendTo() valid.
    p.lifetime = std::max(settings.lifetime, 1e-3f);
    p.rotation = random.range(0.0f, 360.0f);
    particles_.push_back(p);
  }
}

void ParticleEmitter::simulate(float dt, Random& random, const glm::vec3& origin) {
  if (dt < 0) dt = 0;
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity += settings.gravity * dt;
    p.position += p.velocity * dt;
  }
  // Removal comes before emission, so expired particles free room under maxParticles and new ones
  // start at age 0.
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());
  if (!emitting_) return;
  emittedFor_ += dt;
  emitDebt_ += settings.emitRate * density * dt;
  // At 10 per second and dt = 0.25, the debt of 2.5 emits 2 and carries 0.5, so the next step
  // emits 3.
  const int due = static_cast<int>(emitDebt_);
  emitDebt_ -= static_cast<float>(due);
  emit(due, random, origin);
  if (!settings.loop && emittedFor_ >= settings.duration) emitting_ = false;
}

void ParticleEmitter::appendTo(ParticleDraw& draw) const {
  for (const auto& p : particles_) {
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    draw.particles.push_back({p.position, settings.startSize + (settings.endSize - settings.startSize) * t,
                              p.rotation, lerp(settings.startColor, settings.endColor, t)});
  }
}

}  // namespace engine
