#include "engine/math/MathUtil.h"

#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace engine::math {
namespace {

float wrap360(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  // A tiny negative input wraps to 360 in float; that is 0.
  if (wrapped >= 360.0f) wrapped = 0.0f;
  return wrapped;
}

}  // namespace

glm::vec3 forward(const glm::quat& rotation) { return rotation * glm::vec3(0, 0, 1); }
glm::vec3 right(const glm::quat& rotation) { return rotation * glm::vec3(1, 0, 0); }
glm::vec3 up(const glm::quat& rotation) { return rotation * glm::vec3(0, 1, 0); }

glm::quat euler(const glm::vec3& degrees) { return euler(degrees.x, degrees.y, degrees.z); }

glm::quat euler(float x, float y, float z) {
  const glm::quat qx = glm::angleAxis(x * kDegToRad, glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(y * kDegToRad, glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(z * kDegToRad, glm::vec3(0, 0, 1));
  return qy * qx * qz;
}

glm::vec3 eulerAngles(const glm::quat& rotation) {
  // With R = Ry Rx Rz: forward = (cos x sin y, -sin x, cos x cos y),
  // right.y = sin z cos x, up.y = cos z cos x.
  const glm::quat q = glm::normalize(rotation);
  const glm::vec3 f = forward(q);
  const glm::vec3 r = right(q);
  const glm::vec3 u = up(q);
  const float sinPitch = std::clamp(-f.y, -1.0f, 1.0f);
  float x = std::asin(sinPitch);
  float y;
  float z;
  if (std::abs(sinPitch) > 0.99999f) {
    // Gimbal lock: yaw and roll turn about the same axis. Keep roll 0 and put it all in yaw;
    // with z = 0, right = (cos y, 0, -sin y).
    x = sinPitch > 0 ? kPi / 2 : -kPi / 2;
    y = std::atan2(-r.z, r.x);
    z = 0.0f;
  } else {
    y = std::atan2(f.x, f.z);
    z = std::atan2(r.y, u.y);
  }
  return {wrap360(x * kRadToDeg), wrap360(y * kRadToDeg), wrap360(z * kRadToDeg)};
}

glm::quat angleAxis(float degrees, const glm::vec3& axis) {
  return glm::angleAxis(degrees * kDegToRad, glm::normalize(axis));
}

glm::quat lookRotation(const glm::vec3& forwardDirection, const glm::vec3& upHint) {
  if (isZero(forwardDirection)) return glm::quat(1, 0, 0, 0);
  const glm::vec3 f = glm::normalize(forwardDirection);
  glm::vec3 r = glm::cross(upHint, f);
  if (glm::dot(r, r) < 1e-12f) {
    // Up is parallel to forward (or zero): any perpendicular right will do, pick a stable one.
    const glm::vec3 other = std::abs(f.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, -1);
    r = glm::cross(other, f);
  }
  r = glm::normalize(r);
  const glm::vec3 u = glm::cross(f, r);
  glm::mat3 basis(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(basis));
}

glm::quat rotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
  const float total = angle(from, to);
  if (total <= maxDegrees || total == 0.0f) return to;
  if (maxDegrees <= 0.0f) return from;
  // glm::slerp takes the short way round.
  return glm::normalize(glm::slerp(from, to, maxDegrees / total));
}

float angle(const glm::quat& a, const glm::quat& b) {
  // atan2 of the difference rotation stays precise for tiny angles, where acos does not.
  const glm::quat d = glm::conjugate(glm::normalize(a)) * glm::normalize(b);
  const float s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  return 2.0f * std::atan2(s, std::abs(d.w)) * kRadToDeg;
}

float angle(const glm::vec3& from, const glm::vec3& to) {
  if (isZero(from) || isZero(to)) return 0.0f;
  return std::atan2(glm::length(glm::cross(from, to)), glm::dot(from, to)) * kRadToDeg;
}

float signedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis) {
  const float unsignedAngle = angle(from, to);
  return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -unsignedAngle : unsignedAngle;
}

float yawDegrees(const glm::vec3& direction) {
  return wrap360(std::atan2(direction.x, direction.z) * kRadToDeg);
}

glm::vec3 moveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance) {
  const glm::vec3 difference = target - current;
  const float distance = glm::length(difference);
  if (distance <= maxDistance || distance == 0.0f) return target;
  return current + difference / distance * maxDistance;
}

float moveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

glm::vec3 rotateTowards(const glm::vec3& current, const glm::vec3& target, float maxRadians,
                        float maxMagnitudeDelta) {
  const float currentLength = glm::length(current);
  const float targetLength = glm::length(target);
  if (isZero(current) || isZero(target)) return moveTowards(current, target, maxMagnitudeDelta);
  const glm::vec3 currentDirection = current / currentLength;
  const glm::vec3 targetDirection = target / targetLength;
  // Lengths within float noise of the target's count as reached, so that repeated turns of a unit
  // vector settle on the target itself instead of drifting by the rounding of each step.
  const bool lengthReached =
      std::abs(currentLength - targetLength) <= maxMagnitudeDelta + 1e-6f * targetLength;
  const float length =
      lengthReached ? targetLength : moveTowards(currentLength, targetLength, maxMagnitudeDelta);
  const float between = angle(currentDirection, targetDirection) * kDegToRad;
  if (between <= maxRadians) return lengthReached ? target : targetDirection * length;
  glm::vec3 axis = glm::cross(currentDirection, targetDirection);
  if (glm::dot(axis, axis) < 1e-12f) {
    // Opposite directions: every axis perpendicular to current is a shortest turn.
    const glm::vec3 other =
        std::abs(currentDirection.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    axis = glm::cross(currentDirection, other);
  }
  const glm::vec3 turned =
      glm::angleAxis(maxRadians, glm::normalize(axis)) * currentDirection;
  return glm::normalize(turned) * length;
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
  if (deltaTime <= 0.0f) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // Polynomial approximation of exp(-x), good for the small x of one frame.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float originalTarget = target;
  const float maxChange = maxSpeed * smoothTime;
  const float change = std::clamp(current - target, -maxChange, maxChange);
  target = current - change;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
    output = originalTarget;
    velocity = 0.0f;
  }
  return output;
}

float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }

float inverseLerp(float a, float b, float v) {
  if (a == b) return 0.0f;
  return clamp01((v - a) / (b - a));
}

float clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

float repeat(float t, float length) {
  return std::clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float deltaAngle(float current, float target) {
  float delta = repeat(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

bool isZero(const glm::vec3& v) { return glm::dot(v, v) < 1e-10f; }

bool approximately(const glm::vec3& a, const glm::vec3& b) { return isZero(a - b); }

glm::mat4 trs(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
  return glm::scale(m, scale);
}

}  // namespace engine::math
