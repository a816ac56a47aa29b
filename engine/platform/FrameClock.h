#pragma once
// Measures real frame lengths and paces the loop to a target frame rate (the frame limiter).
#include <chrono>

namespace engine {

class FrameClock {
 public:
  explicit FrameClock(int targetFrameRate = 60) : targetFrameRate(targetFrameRate) {}

  // Frames per second to pace to; 0 or less: as fast as possible.
  int targetFrameRate;

  // Waits until the frame has lasted 1 / targetFrameRate seconds, then returns the real length
  // of the frame that just ended, seconds (the first call measures from construction).
  float tick();
  // Real seconds since construction.
  double elapsed() const;

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_ = start_;
};

}  // namespace engine
