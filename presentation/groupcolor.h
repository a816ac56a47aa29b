#pragma once
// Team colours of a robot: paints the listed renderers with the player's or the enemies'
// material. "player" exactly gives the player's material, any other text the enemies'.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/fwd.h"

namespace kestrune {

class groupcolor : public engine::Component {
 public:
  engine::MaterialPtr mygroup;     // the player's team material
  engine::MaterialPtr enemygroup;  // the enemies' team material
  std::vector<engine::Ref<engine::Renderer>> renderers;  // the parts that show the team colour

  void setcolors(const std::string& group);
  // The group of the last setcolors call; empty before the first.
  const std::string& paintedGroup() const { return paintedGroup_; }

 private:
  std::string paintedGroup_;
};

}  // namespace kestrune
