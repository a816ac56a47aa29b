#pragma once
// Team colours of a robot. Materials come with rendering; until then it records which group it
// was last painted for ("player" exactly gives the player's colours, anything else the enemies').
#include <string>

#include "engine/core/Component.h"

namespace kestrune {

class groupcolor : public engine::Component {
 public:
  void setcolors(const std::string& group) { paintedGroup_ = group; }
  // The group of the last setcolors call; empty before the first.
  const std::string& paintedGroup() const { return paintedGroup_; }

 private:
  std::string paintedGroup_;
};

}  // namespace kestrune
