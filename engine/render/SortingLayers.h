#pragma once
// Named draw layers. Transparent things draw in layer order first, then by their order within
// the layer, then back to front. "Default" always exists at index 0; names that were never
// registered count as "Default", as a misspelt layer must not make an object vanish.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SortingLayers {
 public:
  SortingLayers();
  // Appends a layer after the existing ones; returns its index (the existing one if known).
  int add(std::string_view name);
  // Position of the layer in draw order; 0 for unknown names.
  int index(std::string_view name) const;
  bool contains(std::string_view name) const;
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::vector<std::string> names_;
};

}  // namespace engine
