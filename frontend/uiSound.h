#pragma once
// The front end's one-shot sound requests ("button"). They belong to the game's named-sound hook,
// which is not part of the game yet; until it is, a request plays nothing. This is the one place
// to bind it.
#include <string_view>

namespace kestrune {

void playUiSound(std::string_view audioName);

}  // namespace kestrune
