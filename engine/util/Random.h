#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

// The one seedable random source. Everything random in the game draws from it, so a seeded
// headless run repeats exactly. The generator is xoshiro128** seeded through splitmix64, and every
// mapping to a range is written out here: the standard distributions are implementation-defined
// and would give different sequences on different standard libraries.
class Random {
 public:
  explicit Random(uint64_t seed = 0x6b657374);

  // Restarts the sequence from the given seed.
  void setSeed(uint64_t seed);
  uint64_t seed() const { return seed_; }

  uint32_t nextU32();

  // A whole number in [minInclusive, maxExclusive), unbiased; minInclusive when maxExclusive <= minInclusive.
  int range(int minInclusive, int maxExclusive);
  // A float in [min, max] with both ends reachable; the arguments may come in either order.
  float range(float minInclusive, float maxInclusive);
  // A float in [0, 1], both ends included.
  float value();

  glm::vec2 insideUnitCircle();
  glm::vec3 insideUnitSphere();
  glm::vec3 onUnitSphere();

  // The generator's whole state, and back: a replay restores the state its battle began with.
  std::array<uint32_t, 4> state() const { return {state_[0], state_[1], state_[2], state_[3]}; }
  void restore(uint64_t seed, const std::array<uint32_t, 4>& state) {
    seed_ = seed;
    for (size_t i = 0; i < state.size(); ++i) state_[i] = state[i];
  }

  // A digest of the generator's state, for determinism checks.
  uint64_t stateHash() const;

  // The mappings behind value() and range(float), exposed so that their ends can be checked
  // without waiting for an extreme raw draw. unitFromBits uses the top 24 bits of raw, divided by
  // 2^24 - 1, so both 0 and 1 come out exactly.
  static float unitFromBits(uint32_t raw);
  // Mixes the two ends by unit in [0, 1]; unit 0 gives a and unit 1 gives b exactly.
  static float rangeFromUnit(float unit, float a, float b);

 private:
  uint64_t seed_ = 0;
  uint32_t state_[4] = {};
};

}  // namespace engine
