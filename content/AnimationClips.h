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

namespace kestrune::content {

// The controller description used by robots of a move type.
std::string_view animationControllerName(MoveType movetype);

// Replaces the controller's states and parameters with the description `name` of jsonText.
// On malformed data or an unknown name it returns false, leaves the controller empty and puts
// the reason into error (when given).
bool fillAnimationControllerFromText(engine::AnimationController& controller, std::string_view jsonText,
                                     std::string_view name, std::string* error = nullptr);

// The same from the embedded animations.json, parsed once per process.
bool fillAnimationController(engine::AnimationController& controller, std::string_view name,
                             std::string* error = nullptr);
bool fillAnimationController(engine::AnimationController& controller, MoveType movetype,
                             std::string* error = nullptr);

}  // namespace kestrune::content
