#pragma once
// Keeps an object's world rotation as it was before its first frame while its parent turns; it
// still moves with the parent.
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace kestrune {

class freezChildRotation : public engine::Component {
 public:
  void onFirstFrame() override;
  void onAfterFrame() override;

 private:
  glm::quat firstrot{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace kestrune
