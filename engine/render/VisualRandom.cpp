/*
 * Seeds a separate generator from the world's seed XORed with a constant, and keeps it as a system
 * of that world.
 */
#include "engine/render/VisualRandom.h"

#include "engine/core/World.h"

namespace engine {

VisualRandom::VisualRandom(World& world) : System(world), random_(world.random().seed() ^ kSeedSalt) {}

Random& VisualRandom::of(World& world) { return world.ensureSystem<VisualRandom>().random(); }

}  // namespace engine
