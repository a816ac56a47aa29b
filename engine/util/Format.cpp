/*
 * Turns numbers into text and back and splits strings, without consulting the locale or the
 * floating-point rounding mode. Each function stands alone and shares no state.
 */
#include "engine/util/Format.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace engine {

int roundHalfEven(double v) {
  if (std::isnan(v)) return 0;
  // The limits are tested before the cast below, because converting an out-of-range double to int
  // is undefined.
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  // Done by hand rather than with nearbyint, which follows whatever rounding mode is set.
  const double floor = std::floor(v);
  // Lies in [0, 1) for negatives too: -2.5 has floor -3 and fraction 0.5, and as -3 is odd it
  // becomes -2.
  const double fraction = v - floor;
  double rounded = floor;
  if (fraction > 0.5) {
    rounded = floor + 1.0;
  } else if (fraction == 0.5) {
    rounded = std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
  }
  return static_cast<int>(rounded);
}

std::string formatNumber(double v) {
  if (v == 0.0) return "0";  // also for a negative zero, which reads as plain zero on screen
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 7);
  return std::string(buffer, result.ptr);
}

std::string formatInt(long long v) { return std::to_string(v); }

Result<int> parseInt(std::string_view s) {
  const auto malformed = [text = std::string(s)] { return fail("not a whole number: \"" + text + "\""); };
  if (s.empty()) return malformed();
  // from_chars accepts a leading '-' but not '+'.
  std::string_view digits = s;
  if (digits.front() == '+') {
    digits.remove_prefix(1);
    // Without the '-' test, "+-5" would read as -5.
    if (digits.empty() || digits.front() == '-') return malformed();
  }
  int value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, 10);
  if (result.ec == std::errc::result_out_of_range) return fail("outside the int range: " + std::string(s));
  // Parsing stops at the first non-digit, so "12x" is caught by the end check.
  if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return malformed();
  return value;
}

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, at - start));
    // After a trailing separator start equals the text's size, and the next pass adds the final
    // empty part.
    start = at + 1;
  }
}

}  // namespace engine
