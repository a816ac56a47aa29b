#pragma once
// The animation controllers of the game's objects, described in content/data/animations.json.
//
// A description has float parameters with their starting values, states and a default state.
// The robots' controllers ("robot", "spider", "trak", one per move type) have one blend state
// "move" driven by "speed": idle at 0, the walk cycle at 1 and faster beyond, with a root
// displacement of speed x metresPerUnit world units per second along the robot's forward.
// metresPerUnit is 4.6 for every move type, the factor by which a navigation agent's speed
// is moveSpeed: a robot whose "speed" is its moveSpeed then walks as fast under root motion as an
// agent-driven one. "gun" is a gun's firing loop, "sceneExit" the camera's and clouds' "out"
// exit (a 0.6 s one-shot that ends in "gone").
#include <string>
#include <string_view>

#include "battle/robotEnums.h"
#include "engine/anim/fwd.h"
#include "engine/util/Result.h"

namespace kestrune::content {

// The controller description used by robots of a move type.
std::string_view animationControllerName(MoveType movetype);

// Replaces the controller's states and parameters with the description `name` of jsonText.
// On malformed data or an unknown name it fails and leaves the controller empty.
engine::Result<void> fillAnimationControllerFromText(engine::AnimationController& controller,
                                                     std::string_view jsonText, std::string_view name);

// The same from the embedded animations.json, parsed once per process (a file that does not read
// is also recorded as an embedded-data problem, once).
engine::Result<void> fillAnimationController(engine::AnimationController& controller, std::string_view name);
engine::Result<void> fillAnimationController(engine::AnimationController& controller, MoveType movetype);

}  // namespace kestrune::content
