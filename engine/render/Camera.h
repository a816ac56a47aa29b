#pragma once
// A camera on an entity: it looks along the entity's +z. The main camera is the one on the
// active entity tagged "MainCamera".
#include "engine/core/Component.h"
#include "engine/render/CameraView.h"
#include "engine/render/Color.h"

namespace engine {

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;       // degrees, vertical
  bool orthographic = false;
  float orthographicSize = 10.0f;  // half the visible height, world units
  float nearClipPlane = 0.3f;      // world units
  float farClipPlane = 1000.0f;    // world units
  Color backgroundColor{0.1f, 0.1f, 0.12f, 1.0f};

  // The view from this camera's entity now.
  CameraView view() const;
};

}  // namespace engine
