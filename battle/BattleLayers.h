#pragma once
// The physics layers of the battle (indices 0..31) and the masks that game code queries with.
// Which layers meet which is one table, the arena's (content/data/arena.json), set whole on the
// PhysicsSystem when the battle scene loads (content/ArenaContent.cpp).
#include <cstdint>

namespace kestrune::layers {

constexpr int defaultLayer = 0;  // ground, walls and props
constexpr int robot = 8;         // robots' solid bodies
constexpr int turret = 9;        // turret detection volumes: they hear only robots
constexpr int minimap = 10;      // body parts in their first 1.5 s after a destruction: not collectable
constexpr int mass = 11;         // collectable scrap mass pieces
constexpr int item = 12;         // supply items, drops and capture points
constexpr int bullet = 13;       // bullets: they meet robots and the ground only
constexpr int collector = 14;    // robots' collection volumes: mass pieces, scrap objects and the zone
constexpr int safezone = 15;     // the safe zone's volume

constexpr uint32_t bit(int layer) { return 1u << layer; }

// What the bot AI's scan sees: robots, items and the safe zone.
constexpr uint32_t botScanMask = bit(robot) | bit(item) | bit(safezone);
static_assert(botScanMask == 37120u, "the bot scan mask is fixed by the bot AI");

}  // namespace kestrune::layers
