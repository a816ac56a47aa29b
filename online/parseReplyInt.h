#pragma once
#include <string_view>

#include "engine/util/Result.h"

namespace kestrune {

// A whole decimal number in a server reply: an optional sign, digits, and any white space around
// them (servers often end a body with a line break). Fails when anything else is in the text or
// the value does not fit an int.
engine::Result<int> parseReplyInt(std::string_view reply);

}  // namespace kestrune
