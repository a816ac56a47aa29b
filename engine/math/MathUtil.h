#pragma once

#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

// Conventions of the whole game: x right, y up, z forward, the ground is the x-z plane. A positive
// yaw (about +y) turns +z toward +x, clockwise seen from above; a positive pitch (about +x) tilts
// +z downward. Euler angles are in degrees and applied z first, then x, then y
// (q = qy * qx * qz); angles read back lie in [0, 360).
namespace engine::math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

glm::vec3 forward(const glm::quat& rotation);  // rotation * (0, 0, 1)
glm::vec3 right(const glm::quat& rotation);    // rotation * (1, 0, 0)
glm::vec3 up(const glm::quat& rotation);       // rotation * (0, 1, 0)

glm::quat euler(const glm::vec3& degrees);
glm::quat euler(float x, float y, float z);
// Degrees, each in [0, 360). Pitch comes back in [0, 90] or [270, 360); at gimbal lock (pitch of
// +-90 degrees) the roll is folded into the yaw and reads back as 0.
glm::vec3 eulerAngles(const glm::quat& rotation);
glm::quat angleAxis(float degrees, const glm::vec3& axis);

// The rotation whose forward is `forward` and whose up is as close to `up` as possible;
// identity for a zero forward.
glm::quat lookRotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0});
// Turns from toward to by at most maxDegrees; returns exactly `to` once it is within reach.
glm::quat rotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);

float angle(const glm::quat& a, const glm::quat& b);        // degrees, [0, 180]
float angle(const glm::vec3& from, const glm::vec3& to);    // degrees, [0, 180]; 0 for a zero vector
// The angle from `from` to `to` in degrees: positive when cross(from, to) points along `axis`
// (a counter-clockwise turn seen from the axis tip), negative otherwise. About +y this is the
// opposite sense of yaw.
float signedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis);
float yawDegrees(const glm::vec3& direction);  // atan2(x, z) in degrees, in [0, 360)

// Moves toward target by at most maxDistance (world units), never past it.
glm::vec3 moveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance);
float moveTowards(float current, float target, float maxDelta);
// Turns current toward target by at most maxRadians and changes its length toward the target's by
// at most maxMagnitudeDelta. Within reach it lands exactly on the target's direction.
glm::vec3 rotateTowards(const glm::vec3& current, const glm::vec3& target, float maxRadians,
                        float maxMagnitudeDelta);
// Critically damped spring toward target; velocity is carried between calls (units per second),
// smoothTime and deltaTime in seconds, maxSpeed in units per second. Never overshoots the target.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = INFINITY);

float lerp(float a, float b, float t);         // t clamped to [0, 1]
float inverseLerp(float a, float b, float v);  // clamped to [0, 1]; 0 when a == b
float clamp01(float value);
float repeat(float t, float length);           // t wrapped into [0, length)
float deltaAngle(float current, float target); // shortest signed difference in degrees, (-180, 180]

// "Zero vector means none": a squared length below 1e-10.
bool isZero(const glm::vec3& v);
bool approximately(const glm::vec3& a, const glm::vec3& b);

// Translation * rotation * scale.
glm::mat4 trs(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale);

}  // namespace engine::math
