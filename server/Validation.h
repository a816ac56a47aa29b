#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune::server {

// A player id as the game writes it: decimal digits only, 1 to 2^31 - 1.
std::optional<std::int64_t> parsePlayerId(std::string_view text);
// A whole number of decimal digits within [low, high].
std::optional<std::int64_t> parseBoundedInteger(std::string_view text, std::int64_t low,
                                                std::int64_t high);
// A non-negative decimal with at most two fraction digits, in hundredths, within [0, high].
std::optional<std::int64_t> parseHundredths(std::string_view text, std::int64_t high);
// Hundredths in the general format: no trailing zeros, no point for whole values.
std::string formatHundredths(std::int64_t hundredths);

// The canonical (lower-case) form of a plausible e-mail address, or nothing. Only printable ASCII
// without spaces, so no address can break a mail header or a reply.
std::optional<std::string> normaliseEmail(std::string_view text);

// Why a username was refused: the text the game shows word for word, or nothing when it is fine.
// A name is 3 to 16 of A-Z a-z 0-9 _ - . ; "/" is refused because it separates reply fields.
std::optional<std::string> usernameProblem(std::string_view name);

}  // namespace kestrune::server
