#pragma once
// Faces the main camera every frame.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/fwd.h"

namespace kestrune {

class BEBillboard3D : public engine::Component {
 public:
  bool UsePosition = false;  // false: copy the camera's rotation; true: face its position

  void onFirstFrame() override;
  void onFrame() override;

 private:
  engine::Ref<engine::Camera> cam;
};

}  // namespace kestrune
