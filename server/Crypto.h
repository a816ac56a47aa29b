#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::server {

using Bytes = std::vector<std::uint8_t>;

// All randomness here comes from the operating system's cryptographic generator; a failure to
// get it is a hard error for the caller (no fallback to a weaker source).
[[nodiscard]] std::optional<Bytes> randomBytes(std::size_t count);
// A uniformly drawn integer in [low, high], both ends included.
[[nodiscard]] std::optional<std::uint32_t> randomBetween(std::uint32_t low, std::uint32_t high);

Bytes sha256(std::string_view data);
Bytes hmacSha256(const Bytes& key, std::string_view data);
// Compares in time that depends only on the lengths, so a guesser learns nothing from timing.
bool constantTimeEqual(const Bytes& a, const Bytes& b);

std::string toHex(const Bytes& bytes);
std::optional<Bytes> fromHex(std::string_view hex);

}  // namespace kestrune::server
