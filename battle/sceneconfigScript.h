#pragma once
// Scene set-up for scenes in which the player drives every robot: before its first frame it
// switches every object tagged "robot" to the player.
#include "engine/core/Component.h"

namespace kestrune {

class sceneconfigScript : public engine::Component {
 public:
  void onFirstFrame() override;
};

}  // namespace kestrune
