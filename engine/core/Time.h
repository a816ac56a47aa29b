#pragma once
// Frame and physics-step clocks of a World. All durations in seconds.
#include <cstdint>

namespace engine {

class Time {
 public:
  static constexpr float kFixedStep = 0.02f;  // seconds per physics step
  static constexpr float kMaxFrame = 0.1f;    // longest frame simulated; longer frames are cut (bounded catch-up)

  // Length of the current step: the physics step inside onPhysicsStep and fixed-step systems,
  // otherwise the scaled frame length. Game code reads this one.
  float delta() const { return inFixedStep_ ? kFixedStep * (clocks_.timeScale > 0 ? 1.0f : 0.0f) : clocks_.delta; }
  float frameDelta() const { return clocks_.delta; }  // scaled frame length, even inside a physics step
  float unscaledDelta() const { return clocks_.unscaledDelta; }
  double time() const { return clocks_.time; }        // scaled game time since the world started
  double unscaledTime() const { return clocks_.unscaledTime; }
  double realTime() const { return clocks_.realTime; }  // real seconds since start (not cut, not scaled)
  float timeScale() const { return clocks_.timeScale; }
  void setTimeScale(float scale) { clocks_.timeScale = scale < 0 ? 0 : scale; }
  int64_t frameCount() const { return clocks_.frameCount; }  // frames the game played (paused ones not)
  // Every frame stepped, paused ones too, and the real seconds they took: what keeps a pause
  // panel alive while the game's own clocks stand still.
  int64_t tickCount() const { return tickCount_; }
  double wallTime() const { return wallTime_; }
  bool inFixedStep() const { return inFixedStep_; }

  // The clocks as plain numbers, and back: a replay restores the clocks its battle began with.
  // Time keeps them in this form, so the list of what a replay restores is written once.
  struct Snapshot {
    double time = 0;              // scaled game time
    double unscaledTime = 0;
    double realTime = 0;
    double fixedAccumulator = 0;  // game time not yet stepped by physics
    int64_t frameCount = 0;
    float delta = 0;              // scaled frame length
    float unscaledDelta = 0;
    float timeScale = 1;
  };
  Snapshot snapshot() const { return clocks_; }
  void restore(const Snapshot& s) { clocks_ = s; }

 private:
  friend class World;
  Snapshot clocks_;
  int64_t tickCount_ = 0;
  double wallTime_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace engine
