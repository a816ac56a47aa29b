#pragma once
// Small readers shared by the content files that parse their embedded JSON tuning data.
#include <string_view>
#include <utility>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "content/EmbeddedData.h"
#include "engine/util/Result.h"

namespace kestrune::content {

// Runs read(root) over content/data/<name>. A file that is missing, is not JSON or does not have
// the shape `read` expects (it throws nlohmann::json::exception) is a failed result.
template <class T, class F>
engine::Result<T> readEmbeddedJson(std::string_view name, F&& read) {
  const std::string_view text = embeddedFile(name);
  if (text.empty()) return engine::Result<T>::failure("no such embedded file");
  try {
    return engine::Result<T>(read(nlohmann::json::parse(text)));
  } catch (const nlohmann::json::exception& e) {
    return engine::Result<T>::failure(e.what());
  }
}

// The value of `result`, or `fallback` after reporting the problem as one of the file `name`.
template <class T>
T valueOrReport(engine::Result<T> result, std::string_view name, T fallback = T{}) {
  if (result) return std::move(result).value();
  reportEmbeddedProblem(name, result.error());
  return fallback;
}

// A three-element array [x, y, z]; throws nlohmann::json::exception when it is not one.
inline glm::vec3 readVec3(const nlohmann::json& j) {
  return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()};
}

}  // namespace kestrune::content
