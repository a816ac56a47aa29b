#pragma once
// The robot templates of the game, built from content/data/robots.json.
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "engine/core/fwd.h"
#include "engine/util/Result.h"


namespace kestrune::content {

// Where a robot's name comes from. Fighters carry `fakenames`: a computer robot draws a nickname,
// the player's robot takes the player's name. Idle supply robots carry none: a robot that is not
// driven at its first frame would otherwise take the player's name until the start, so twenty
// idle robots would be called after the player and share the player's kill entries. They keep
// their template's name, which their tag and their capture point show.
enum class RobotNaming { fakenames, templateName };

// Builds one template per robot described in jsonText; fails on malformed data.
engine::Result<std::vector<std::unique_ptr<engine::Template>>> makeRobotTemplates(
    std::string_view jsonText, RobotNaming naming = RobotNaming::fakenames);

// The catalogue of the process: every robot template of the embedded data, built on first use
// and kept until the process ends.
const std::vector<const engine::Template*>& robotTemplates();
// The same robots named after their templates, for the idle robots on capture points.
const std::vector<const engine::Template*>& supplyRobotTemplates();

// The catalogue template with the given name, or null.
const engine::Template* robotTemplate(std::string_view name);

}  // namespace kestrune::content
