/*
 * Converts difficulty levels to and from their lowercase names: parsing is case-sensitive, so
 * "Hard" yields nothing, while naming falls back to "normal" for a value outside the enum.
 */
#include "battle/botTuning.h"

namespace kestrune {

std::optional<Difficulty> parseDifficulty(std::string_view name) {
  if (name == "easy") return Difficulty::easy;
  if (name == "normal") return Difficulty::normal;
  if (name == "hard") return Difficulty::hard;
  return std::nullopt;
}

std::string_view difficultyName(Difficulty level) {
  switch (level) {
    case Difficulty::easy: return "easy";
    case Difficulty::hard: return "hard";
    case Difficulty::normal: break;
  }
  return "normal";
}

}  // namespace kestrune
