#pragma once
// The robot templates of the game, built from content/data/robots.json.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Template.h"

namespace kestrune::content {

// Builds one template per robot described in jsonText. On malformed data it returns none and
// puts the reason into error (when given).
std::vector<std::unique_ptr<engine::Template>> makeRobotTemplates(std::string_view jsonText,
                                                                   std::string* error = nullptr);

// The catalogue of the process: every robot template of the embedded data, built on first use
// and kept until the process ends.
const std::vector<const engine::Template*>& robotTemplates();

// The catalogue template with the given name, or null.
const engine::Template* robotTemplate(std::string_view name);

}  // namespace kestrune::content
