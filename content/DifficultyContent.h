#pragma once
// The difficulty levels' tuning of the computer robots (content/data/difficulty.json) and the
// player's chosen level in the preferences store.
#include "battle/botTuning.h"
#include "engine/core/fwd.h"

namespace kestrune::content {

// The preference that keeps the chosen level, by its name ("easy", "normal", "hard").
inline constexpr const char* kDifficultyPref = "difficulty";

// The level's tuning; an unreadable file gives the logged reason and the built-in Normal values.
BotTuning botTuning(Difficulty level);

// The level kept in the preferences; Normal when none is kept or the text is unknown.
Difficulty storedDifficulty(const engine::Prefs& prefs);
void storeDifficulty(engine::Prefs& prefs, Difficulty level);

}  // namespace kestrune::content
