#pragma once
// Toggles between two camera objects from a button.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"

namespace kestrune {

class camerachange : public engine::Component {
 public:
  engine::Ref<engine::Entity> camera1;
  engine::Ref<engine::Entity> camera2;

  // Deactivates the camera that is on and activates the other; with both off, camera1 comes on.
  void onCameraChange();
};

}  // namespace kestrune
