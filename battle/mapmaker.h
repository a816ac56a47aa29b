#pragma once
// Scatters a 10 x 10 grid of randomly chosen props over the arena when the battle opens.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/fwd.h"

namespace kestrune {

class mapmaker : public engine::Component {
 public:
  static constexpr int kGridSize = 10;      // props per row and per column
  static constexpr float kDropHeight = 8;   // world units above the grid plane

  std::vector<const engine::Template*> mapstuf;  // props to scatter; must not be empty
  float distance = 20;                           // grid spacing, world units
  glm::vec3 startpos{10.0f, 0.0f, 10.0f};        // corner of the grid
  glm::vec3 endpos{0.0f};                        // declared; not used

  void onCreate() override;
};

}  // namespace kestrune
