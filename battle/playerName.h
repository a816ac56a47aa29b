#pragma once
// The player's name as the preferences store holds it.
#include <string>

#include "engine/core/fwd.h"

namespace kestrune {

// The "playerName" preference, or "Player" when the key is absent.
std::string playerName(const engine::Prefs& prefs);

}  // namespace kestrune
