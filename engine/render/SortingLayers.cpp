/*
 * Keeps the layer names in a vector whose positions are the draw order; names are only appended,
 * so an index once handed out stays valid.
 */
#include "engine/render/SortingLayers.h"

#include <algorithm>

namespace engine {

SortingLayers::SortingLayers() : names_{"Default"} {}

int SortingLayers::add(std::string_view name) {
  const auto it = std::find(names_.begin(), names_.end(), name);
  if (it != names_.end()) return static_cast<int>(it - names_.begin());
  names_.emplace_back(name);
  return static_cast<int>(names_.size()) - 1;
}

int SortingLayers::index(std::string_view name) const {
  const auto it = std::find(names_.begin(), names_.end(), name);
  // Unknown names and "Default" both give 0; contains() tells them apart.
  return it == names_.end() ? 0 : static_cast<int>(it - names_.begin());
}

bool SortingLayers::contains(std::string_view name) const {
  return std::find(names_.begin(), names_.end(), name) != names_.end();
}

}  // namespace engine
