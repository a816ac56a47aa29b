#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/util/Result.h"

namespace engine {

// Nearest whole number, halves to even (12.5 -> 12, 13.5 -> 14, -2.5 -> -2). Values beyond the
// int range clamp to it; NaN gives 0.
int roundHalfEven(double v);

// The general format used for every number shown as text: at most 7 significant digits, no
// trailing zeros, no decimal point for whole values (150, 97.5, 0.35, -3). Very large or small
// magnitudes switch to exponent form (1.5e+08). Independent of the C locale.
std::string formatNumber(double v);
std::string formatInt(long long v);

// A whole decimal number with an optional sign and nothing else (no surrounding whitespace);
// fails when malformed or outside the int range. Leading zeros are fine ("007" -> 7).
Result<int> parseInt(std::string_view s);

// Every separator splits, empty parts are kept: "a//b" -> {"a", "", "b"}, "" -> {""}.
std::vector<std::string> split(std::string_view text, char separator);

}  // namespace engine
