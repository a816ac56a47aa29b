#pragma once
#include <cstdint>
#include <functional>

namespace kestrune::server {

// Wall-clock time in whole seconds since the Unix epoch. Injectable so tests can let codes expire
// and rate-limit windows pass without sleeping.
using Clock = std::function<std::int64_t()>;

// The real clock (std::chrono::system_clock).
Clock systemClock();

}  // namespace kestrune::server
