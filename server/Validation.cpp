/*
 * Checks text fields strictly and converts them: numbers to integers, decimals to hundredths,
 * e-mail addresses to lower case. Input is refused whole, without trimming or partial reads, and a
 * refusal comes back as an empty optional. usernameProblem is the other way round: there an empty
 * optional means the name is accepted. The number parsers check digits and length before any
 * arithmetic, then compare the result with its range.
 */
#include "server/Validation.h"

#include <cctype>

namespace kestrune::server {
namespace {

bool allDigits(std::string_view text) {
  // Without this, empty text would pass the loop and be read as 0.
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::optional<std::int64_t> parseBoundedInteger(std::string_view text, std::int64_t low,
                                                std::int64_t high) {
  // 12 digits bound the value well inside int64 before the range check.
  if (!allDigits(text) || text.size() > 12) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::optional<std::int64_t> parsePlayerId(std::string_view text) {
  return parseBoundedInteger(text, 1, 2147483647);
}

std::optional<std::int64_t> parseHundredths(std::string_view text, std::int64_t high) {
  std::string_view whole = text;
  std::string_view fraction;
  if (auto point = text.find('.'); point != std::string_view::npos) {
    whole = text.substr(0, point);
    fraction = text.substr(point + 1);
    // A point needs one or two digits after it, so "5." and "1.234" are refused.
    if (fraction.empty() || fraction.size() > 2 || !allDigits(fraction)) return std::nullopt;
  }
  // This bound is only a loose one; line by line, high 1250 lets "13" through here, and the exact
  // check below refuses its 1300.
  auto units = parseBoundedInteger(whole, 0, high / 100 + 1);
  if (!units) return std::nullopt;
  std::int64_t hundredths = *units * 100;
  if (!fraction.empty()) {
    std::int64_t part = fraction[0] - '0';
    // A single digit means tenths: "12.5" gives 1200 + 50 = 1250, while "12.05" gives 1205.
    part = part * 10 + (fraction.size() == 2 ? fraction[1] - '0' : 0);
    hundredths += part;
  }
  if (hundredths > high) return std::nullopt;
  return hundredths;
}

std::string formatHundredths(std::int64_t hundredths) {
  std::string text = std::to_string(hundredths / 100);
  std::int64_t part = hundredths % 100;
  if (part != 0) {
    text += '.';
    // The tens digit is written even when it is 0, so 1205 becomes "12.05" and 1250 becomes
    // "12.5".
    text += static_cast<char>('0' + part / 10);
    if (part % 10 != 0) text += static_cast<char>('0' + part % 10);
  }
  return text;
}

std::optional<std::string> normaliseEmail(std::string_view text) {
  if (text.size() < 3 || text.size() > 254) return std::nullopt;
  auto at = text.find('@');
  // The index of '@' equals the length of the local part, so this also limits that part to 64
  // characters.
  if (at == std::string_view::npos || at == 0 || at > 64 || text.find('@', at + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view local = text.substr(0, at);
  std::string_view domain = text.substr(at + 1);
  static constexpr std::string_view localExtra = ".!#$%&'*+-/=?^_`{|}~";
  for (char c : local) {
    bool ok = std::isalnum(static_cast<unsigned char>(c)) ||
              localExtra.find(c) != std::string_view::npos;
    if (!ok || static_cast<unsigned char>(c) > 127) return std::nullopt;
  }
  if (local.front() == '.' || local.back() == '.' || local.find("..") != std::string_view::npos) {
    return std::nullopt;
  }
  // Domain: labels of letters, digits and '-', at least two, none empty or edged with '-'.
  if (domain.empty() || domain.find('.') == std::string_view::npos) return std::nullopt;
  std::size_t start = 0;
  // The <= matters for a trailing dot: in "a.b." start reaches domain.size(), and the empty last
  // label is then refused.
  while (start <= domain.size()) {
    std::size_t end = domain.find('.', start);
    if (end == std::string_view::npos) end = domain.size();
    std::string_view label = domain.substr(start, end - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
      return std::nullopt;
    }
    for (char c : label) {
      if (static_cast<unsigned char>(c) > 127 ||
          !(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) {
        return std::nullopt;
      }
    }
    start = end + 1;
  }
  std::string normal(text);
  for (char& c : normal) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return normal;
}

std::optional<std::string> usernameProblem(std::string_view name) {
  if (name.size() < 3 || name.size() > 16) return "The username must be 3 to 16 characters long";
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    // The u < 128 test comes first, so the locale cannot make isalnum accept a non-ASCII byte.
    bool ok = u < 128 && (std::isalnum(u) || c == '_' || c == '-' || c == '.');
    if (!ok) return "The username may contain only letters, digits, _ - and .";
  }
  return std::nullopt;
}

}  // namespace kestrune::server
