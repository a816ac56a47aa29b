#pragma once
// Small readers shared by the content files that parse their embedded JSON tuning data.
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace kestrune::content {

// A three-element array [x, y, z]; throws nlohmann::json::exception when it is not one.
inline glm::vec3 readVec3(const nlohmann::json& j) {
  return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()};
}

}  // namespace kestrune::content
