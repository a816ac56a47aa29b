#pragma once
// Layout of the battle HUD: top-three board, kill count, timer, robot count, ammunition, health
// and shield bars, start button and countdown, and the minimap on a canvas of its own (the map
// works in canvas units at 2.56 per world unit, so that canvas has a five times larger
// reference resolution to keep the map a corner of the screen).
namespace engine {
class World;
}

namespace kestrune::content {

// Lays out and styles the HUD elements the scene made (found by name under "canvas") and builds
// the minimap. Elements the scene does not have are skipped.
void buildBattleHud(engine::World& world);

}  // namespace kestrune::content
