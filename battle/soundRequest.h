#pragma once
// Named sound requests of the battle ("item", "changebot"). The sound player is not in the engine
// yet: this is the one place that will hand the name to it, and until then it plays nothing.
#include <string_view>

namespace kestrune {

inline void requestSound(std::string_view name) { (void)name; }

}  // namespace kestrune
