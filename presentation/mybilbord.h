#pragma once
// Faces the main camera once each time it is enabled (and before its first frame); it does not
// follow the camera afterwards. A pooled effect faces the camera anew each time it is taken.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/fwd.h"

namespace kestrune {

class mybilbord : public engine::Component {
 public:
  bool UsePosition = false;  // false: copy the camera's rotation; true: face its position

  void onEnable() override;
  void onFirstFrame() override;

 private:
  void faceCamera();
  engine::Ref<engine::Camera> cam;
};

}  // namespace kestrune
