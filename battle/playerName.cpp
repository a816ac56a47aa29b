/*
 * Looks the name up on each call; nothing is cached here.
 */
#include "battle/playerName.h"

#include "engine/prefs/Prefs.h"

namespace kestrune {

std::string playerName(const engine::Prefs& prefs) { return prefs.getString("playerName", "Player"); }

}  // namespace kestrune
