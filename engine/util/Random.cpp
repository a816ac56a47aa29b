#include "engine/util/Random.h"

#include <algorithm>
#include <cmath>

#include "engine/util/Fnv.h"

namespace engine {
namespace {

uint64_t splitmix64(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

Random::Random(uint64_t seed) { setSeed(seed); }

void Random::setSeed(uint64_t seed) {
  seed_ = seed;
  uint64_t x = seed;
  uint64_t a = splitmix64(x);
  uint64_t b = splitmix64(x);
  state_[0] = static_cast<uint32_t>(a);
  state_[1] = static_cast<uint32_t>(a >> 32);
  state_[2] = static_cast<uint32_t>(b);
  state_[3] = static_cast<uint32_t>(b >> 32);
  // xoshiro must never run from an all-zero state; splitmix64 makes that practically impossible,
  // but the guard costs nothing.
  if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = 1;
}

uint32_t Random::nextU32() {
  const uint32_t result = rotl(state_[1] * 5, 7) * 9;
  const uint32_t t = state_[1] << 9;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotl(state_[3], 11);
  return result;
}

int Random::range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // The span fits in 32 bits unsigned even for INT_MIN..INT_MAX.
  const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Lemire's multiply-and-reject: unbiased without a division in the common case.
  uint64_t m = static_cast<uint64_t>(nextU32()) * span;
  uint32_t low = static_cast<uint32_t>(m);
  if (low < span) {
    const uint32_t threshold = static_cast<uint32_t>(-span) % span;
    while (low < threshold) {
      m = static_cast<uint64_t>(nextU32()) * span;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(m >> 32));
}

float Random::unitFromBits(uint32_t raw) {
  return static_cast<float>(raw >> 8) / 16777215.0f;  // 2^24 - 1: both ends reachable
}

float Random::rangeFromUnit(float unit, float a, float b) {
  // (1 - t) a + t b is exact at both ends, unlike a + (b - a) t.
  const float mixed = (1.0f - unit) * a + unit * b;
  return std::clamp(mixed, std::min(a, b), std::max(a, b));
}

float Random::range(float minInclusive, float maxInclusive) {
  return rangeFromUnit(value(), minInclusive, maxInclusive);
}

float Random::value() { return unitFromBits(nextU32()); }

glm::vec2 Random::insideUnitCircle() {
  // Rejection from the enclosing square keeps the points uniform over the disc.
  for (;;) {
    const glm::vec2 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f));
    if (p.x * p.x + p.y * p.y <= 1.0f) return p;
  }
}

glm::vec3 Random::insideUnitSphere() {
  for (;;) {
    const glm::vec3 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f));
    if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
  }
}

glm::vec3 Random::onUnitSphere() {
  for (;;) {
    const glm::vec3 p = insideUnitSphere();
    const float lengthSquared = p.x * p.x + p.y * p.y + p.z * p.z;
    // Points very near the centre have no reliable direction.
    if (lengthSquared > 1e-6f) return p / std::sqrt(lengthSquared);
  }
}

uint64_t Random::stateHash() const {
  Fnv1a hash;  // over the four state words, low byte first
  for (uint32_t word : state_) {
    for (int i = 0; i < 4; ++i) hash.byte(uint8_t(word >> (8 * i)));
  }
  return hash.value();
}

}  // namespace engine
