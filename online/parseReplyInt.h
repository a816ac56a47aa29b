#pragma once
#include <optional>
#include <string_view>

namespace kestrune {

// A whole decimal number in a server reply: an optional sign, digits, and any white space around
// them (servers often end a body with a line break). nullopt when anything else is in the text
// or the value does not fit an int.
std::optional<int> parseReplyInt(std::string_view reply);

}  // namespace kestrune
