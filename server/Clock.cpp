/*
 * Wraps the system clock in a callable that cuts to whole seconds; it follows adjustments of the
 * system time.
 */
#include "server/Clock.h"

#include <chrono>

namespace kestrune::server {

Clock systemClock() {
  return [] {
    return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count());
  };
}

}  // namespace kestrune::server
