#include "engine/platform/FrameClock.h"

#include <thread>

namespace engine {

float FrameClock::tick() {
  if (targetFrameRate > 0) {
    const auto due = last_ + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(1.0 / targetFrameRate));
    // Sleep most of the way, then spin briefly: sleeps overshoot by a millisecond or so.
    const auto early = due - std::chrono::milliseconds(2);
    if (Clock::now() < early) std::this_thread::sleep_until(early);
    while (Clock::now() < due) std::this_thread::yield();
  }
  const auto now = Clock::now();
  const float seconds = std::chrono::duration<float>(now - last_).count();
  last_ = now;
  return seconds;
}

double FrameClock::elapsed() const {
  return std::chrono::duration<double>(Clock::now() - start_).count();
}

}  // namespace engine
