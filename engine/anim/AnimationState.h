#pragma once
// One state of an animation controller: a clip (or a blend of clips driven by a float parameter)
// with its length, loop flag and root motion.
//
// Root motion of a plain state: `rootSpeed` world units per second along the entity's forward
// and `rootTurnRate` degrees per second about +y, both at playback speed 1, while the clip plays
// (a one-shot clip that has ended moves nothing).
//
// A blend state (non-empty `blendParameter`) mixes its `motions` by the parameter's value p:
//   root displacement per second = p x `metresPerUnit` x playback speed   (along forward)
// so a walk whose "speed" parameter is the robot's moveSpeed covers moveSpeed x metresPerUnit
// units a second, and p = 0 stands still. The cycle follows p as well: between two motions'
// thresholds the cycle rate (cycles per second) is the linear mix of 1 / length of both; beyond
// the last threshold the last motion plays faster in proportion (p / threshold), below the first
// the first motion plays at its own rate. `length` is not used by a blend state.
#include <string>
#include <vector>

namespace engine {

struct BlendMotion {
  std::string clip;        // the clip's name, for diagnostics and content
  float threshold = 0.0f;  // parameter value at which this motion plays alone
  float length = 1.0f;     // seconds of one cycle at playback speed 1
};

struct AnimationState {
  std::string name;
  float length = 1.0f;        // seconds of the clip at playback speed 1 (must be above 0)
  bool loop = true;           // looping states wrap their normalised time, one-shots stop at 1
  float rootSpeed = 0.0f;     // world units per second along the entity's forward
  float rootTurnRate = 0.0f;  // degrees per second about +y (a positive turn is a positive yaw)
  std::string next;           // one-shot states: entered when the clip reaches its end

  // Blend states.
  std::string blendParameter;       // float parameter that drives the blend; empty: a plain clip
  float metresPerUnit = 0.0f;       // root units per second per unit of the parameter
  std::vector<BlendMotion> motions; // ascending thresholds

  bool isBlend() const { return !blendParameter.empty(); }
};

}  // namespace engine
