#pragma once
// A 64-bit digest of a match's state, for telling where two runs of the same seed part: every
// driven and idle robot (name, position, rotation, health, shield, level, collected mass), the
// bullets in flight, the safe zone's radius, the random source and the frame count.
//
// Positions are quantised to 1/1024 world unit, angles (quaternion parts) to 1/65536, hit points
// to 1/256: a real divergence moves far more than that within a few frames, and the digest does
// not depend on how a float prints. A non-finite value hashes as a marker of its own.
#include <cstdint>

#include "engine/core/fwd.h"

namespace kestrune::content {

uint64_t stateHash(engine::World& world);

}  // namespace kestrune::content
