/*
 * Copies the entity's current pose and the projection settings into a standalone CameraView, which
 * later camera changes do not reach.
 */
#include "engine/render/Camera.h"

#include "engine/core/Transform.h"

namespace engine {

CameraView Camera::view() const {
  CameraView v;
  v.position = transform().position();
  v.rotation = transform().rotation();
  v.orthographic = orthographic;
  v.fieldOfView = fieldOfView;
  v.orthographicSize = orthographicSize;
  v.nearClip = nearClipPlane;
  v.farClip = farClipPlane;
  return v;
}

}  // namespace engine
