#pragma once
// Direction pickers of flat sprites under the fixed isometric camera (30° pitch, 45° yaw):
// the heading seen from the camera and the sector it falls in.
namespace kestrune::isoDirection {

constexpr float kCameraYaw = 45.0f;  // degrees

// (yaw − 45°) wrapped into [0°, 360°): 0° is a unit facing the way the camera looks.
float viewRelativeAngle(float yawDegrees);

// Sector index of angle a among n equal sectors: the sector width is 360 / n in whole degrees
// (22 for 16), the index a / width rounded half to even, an index past the last wraps to 0.
int directionIndex(float angleDegrees, int directions);

}  // namespace kestrune::isoDirection
