#include "engine/render/CameraView.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

glm::mat4 CameraView::viewMatrix() const {
  // Inverse of the camera's world pose, then mirror z: the engine's camera looks along +z,
  // OpenGL's along -z. The mirror flips handedness, so the device sets front faces to clockwise.
  const glm::mat4 world = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
  return glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(world);
}

glm::mat4 CameraView::projectionMatrix(float aspect) const {
  if (aspect <= 0.0f) aspect = 1.0f;
  if (orthographic) {
    const float h = orthographicSize, w = orthographicSize * aspect;
    return glm::ortho(-w, w, -h, h, nearClip, farClip);
  }
  return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

glm::vec3 CameraView::worldToViewport(const glm::vec3& world, float aspect) const {
  const glm::vec4 clip = viewProjection(aspect) * glm::vec4(world, 1.0f);
  const float w = clip.w == 0.0f ? 1e-6f : clip.w;
  return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, depthOf(world)};
}

float CameraView::depthOf(const glm::vec3& world) const {
  return glm::dot(world - position, forward());
}

glm::quat CameraView::isometricRotation() {
  // Euler angles apply z, then x, then y: yaw(45) * pitch(30).
  return glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)) *
         glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0));
}

CameraView CameraView::isometric(const glm::vec3& target, float distance, bool orthographic,
                                 float sizeOrFieldOfView) {
  CameraView view;
  view.rotation = isometricRotation();
  view.position = target - view.forward() * distance;
  view.orthographic = orthographic;
  if (orthographic) {
    view.orthographicSize = sizeOrFieldOfView;
  } else {
    view.fieldOfView = sizeOrFieldOfView;
  }
  return view;
}

}  // namespace engine
