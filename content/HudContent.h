#pragma once
// Layout of the battle HUD: top-three board, kill count, timer, robot count, ammunition, health
// and shield bars, start button and countdown, and the minimap on a canvas of its own (the map
// works in canvas units at 2.56 per world unit, so that canvas has a five times larger
// reference resolution to keep the map a corner of the screen).
#include <glm/glm.hpp>

#include "engine/core/fwd.h"

namespace kestrune::content {

// The joysticks' touch areas fill the two lower corners of the HUD (canvas units); the move stick
// takes the left one, the aim stick the right one. Their bases rest at kJoystickRest, measured from
// the area's outer lower corner (x inwards), and the knob travels kJoystickRadius at full deflection.
inline constexpr glm::vec2 kJoystickArea{360.0f, 300.0f};
inline constexpr glm::vec2 kJoystickRest{180.0f, 140.0f};
inline constexpr float kJoystickRadius = 90.0f;

// Lays out and styles the HUD elements the scene made (found by name under "canvas") and builds
// the minimap. Elements the scene does not have are skipped.
void buildBattleHud(engine::World& world);

}  // namespace kestrune::content
