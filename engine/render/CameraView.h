#pragma once
// Where the scene is seen from: a camera pose in the engine frame (x right, y up, z forward; the
// camera looks along its local +z) and a projection. The matrices come out in OpenGL's frame,
// so nothing outside the renderer needs to know that GL looks down -z.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace engine {

struct CameraView {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  bool orthographic = false;
  float fieldOfView = 60.0f;       // degrees, vertical, perspective only
  float orthographicSize = 10.0f;  // half the visible height, world units, orthographic only
  float nearClip = 0.3f;           // world units
  float farClip = 1000.0f;         // world units

  glm::vec3 forward() const { return rotation * glm::vec3(0, 0, 1); }
  glm::vec3 right() const { return rotation * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation * glm::vec3(0, 1, 0); }

  glm::mat4 viewMatrix() const;
  glm::mat4 projectionMatrix(float aspect) const;
  glm::mat4 viewProjection(float aspect) const { return projectionMatrix(aspect) * viewMatrix(); }

  // Screen position of a world point: x, y in 0..1 from the bottom-left; z > 0 in front.
  glm::vec3 worldToViewport(const glm::vec3& world, float aspect) const;
  // Depth along the view direction, used to sort transparent things back to front.
  float depthOf(const glm::vec3& world) const;

  // The battle's fixed view rotation: 30 degrees down, 45 degrees of yaw.
  static glm::quat isometricRotation();
  // A camera at that rotation looking at target from distance world units away.
  static CameraView isometric(const glm::vec3& target, float distance, bool orthographic,
                              float sizeOrFieldOfView);
};

}  // namespace engine
