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
  float delta() const { return inFixedStep_ ? kFixedStep * (timeScale_ > 0 ? 1.0f : 0.0f) : delta_; }
  float frameDelta() const { return delta_; }        // scaled frame length, even inside a physics step
  float unscaledDelta() const { return unscaledDelta_; }
  double time() const { return time_; }              // scaled game time since the world started
  double unscaledTime() const { return unscaledTime_; }
  double realTime() const { return realTime_; }      // real seconds since start (not cut, not scaled)
  float timeScale() const { return timeScale_; }
  void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  int64_t frameCount() const { return frameCount_; }   // frames the game played (paused ones not)
  // Every frame stepped, paused ones too, and the real seconds they took: what keeps a pause
  // panel alive while the game's own clocks stand still.
  int64_t tickCount() const { return tickCount_; }
  double wallTime() const { return wallTime_; }
  bool inFixedStep() const { return inFixedStep_; }

  // The clocks as plain numbers, and back: a replay restores the clocks its battle began with.
  struct Snapshot {
    double time = 0;
    double unscaledTime = 0;
    double realTime = 0;
    double fixedAccumulator = 0;
    int64_t frameCount = 0;
    float delta = 0;
    float unscaledDelta = 0;
    float timeScale = 1;
  };
  Snapshot snapshot() const {
    return {time_, unscaledTime_, realTime_, fixedAccumulator_, frameCount_, delta_, unscaledDelta_, timeScale_};
  }
  void restore(const Snapshot& s) {
    time_ = s.time;
    unscaledTime_ = s.unscaledTime;
    realTime_ = s.realTime;
    fixedAccumulator_ = s.fixedAccumulator;
    frameCount_ = s.frameCount;
    delta_ = s.delta;
    unscaledDelta_ = s.unscaledDelta;
    timeScale_ = s.timeScale;
  }

 private:
  friend class World;
  float delta_ = 0;
  float unscaledDelta_ = 0;
  double time_ = 0;
  double unscaledTime_ = 0;
  double realTime_ = 0;
  float timeScale_ = 1;
  int64_t frameCount_ = 0;
  int64_t tickCount_ = 0;
  double wallTime_ = 0;
  bool inFixedStep_ = false;
  double fixedAccumulator_ = 0;
};

}  // namespace engine
