#pragma once
// The random source of what only shows: particles and other cosmetic variation. It is apart from
// the world's own source so that the game's sequence, and with it a seeded match, is the same
// whether or not anything is drawn, and however many effects there are. Seeded from the world's
// seed, so a seeded run also looks the same each time.
#include <cstdint>

#include "engine/core/System.h"
#include "engine/util/Random.h"

namespace engine {

class VisualRandom : public System {
 public:
  explicit VisualRandom(World& world);
  // The world's visual source, made on first use.
  static Random& of(World& world);
  Random& random() { return random_; }

  // Mixed into the world's seed, so the visual sequence does not repeat the game's.
  static constexpr uint64_t kSeedSalt = 0x76697375616c73ull;

 private:
  Random random_;
};

}  // namespace engine
