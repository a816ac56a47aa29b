#pragma once
// CPU particles: emitted at a rate and in bursts from a point (or a small sphere), fly in a
// straight line under gravity, and change size and colour over their life. The simulation is
// plain C++ so effects can be tested and stepped headless.
#include <vector>

#include <glm/vec3.hpp>

#include "engine/render/Color.h"
#include "engine/render/DrawList.h"

namespace engine {

class Random;

struct Particle {
  glm::vec3 position{0.0f};  // world units
  glm::vec3 velocity{0.0f};  // world units per second
  float age = 0.0f;          // seconds
  float lifetime = 1.0f;     // seconds
  float rotation = 0.0f;     // degrees
};

struct ParticleSettings {
  float emitRate = 10.0f;         // particles per second while emitting
  int burst = 0;                  // particles emitted at once by play()
  float lifetime = 1.0f;          // seconds
  float speed = 2.0f;             // world units per second, in a random direction
  float speedSpread = 0.0f;       // 0..1 random reduction of speed
  float startSize = 0.3f;         // world units
  float endSize = 0.0f;
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};     // colour at the end of life (usually transparent)
  glm::vec3 gravity{0.0f};        // world units per second squared
  glm::vec3 direction{0, 1, 0};   // main direction of flight
  float spread = 1.0f;            // 0: along direction only, 1: any direction in a hemisphere
  float shapeRadius = 0.0f;       // particles start inside this sphere, world units
  int maxParticles = 500;
  bool loop = true;               // keep emitting; false: stop after duration seconds
  float duration = 1.0f;          // seconds of emission when not looping
};

class ParticleEmitter {
 public:
  // The player's effects quality: the share of every burst and rate actually emitted (1 by
  // default, lower for slow machines). Particles only show, so the game plays the same.
  static inline float density = 1.0f;

  ParticleSettings settings;

  // Starts emitting (and fires the burst).
  void play(Random& random, const glm::vec3& origin);
  // Stops emitting; particles already out live on.
  void stop() { emitting_ = false; }
  bool isEmitting() const { return emitting_; }
  // Emitting or still has particles in flight.
  bool isAlive() const { return emitting_ || !particles_.empty(); }
  void emit(int count, Random& random, const glm::vec3& origin);
  void clear() { particles_.clear(); }

  // Advances by dt seconds, emitting from origin (world units).
  void simulate(float dt, Random& random, const glm::vec3& origin);

  const std::vector<Particle>& particles() const { return particles_; }
  // Appends the live particles as quads with their colour and size at their age.
  void appendTo(ParticleDraw& draw) const;

 private:
  std::vector<Particle> particles_;
  bool emitting_ = false;
  float emitDebt_ = 0.0f;   // fractional particles owed to the rate
  float emittedFor_ = 0.0f; // seconds since play()
};

}  // namespace engine
