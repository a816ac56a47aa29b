/*
 * Reads one level's robot tuning from the embedded JSON and keeps the player's choice as a text
 * preference. Both use difficultyName for the key, so renaming a level affects the data file and
 * the stored choices alike.
 */
#include "content/DifficultyContent.h"

#include <string>

#include <nlohmann/json.hpp>

#include "content/EmbeddedData.h"
#include "content/JsonRead.h"
#include "engine/prefs/Prefs.h"
#include "engine/util/Log.h"

namespace kestrune::content {

// A missing level or field throws inside the reader, so the caller gets a complete entry or the
// defaults, not a mix of both.
BotTuning botTuning(Difficulty level) {
  return valueOrReport(readEmbeddedJson<BotTuning>("difficulty.json", [level](const nlohmann::json& root) {
                         const nlohmann::json& j = root.at("levels").at(std::string(difficultyName(level)));
                         BotTuning tuning;
                         tuning.reactionSeconds = j.at("reactionSeconds").get<float>();
                         tuning.aimTurnRate = j.at("aimTurnRate").get<float>();
                         tuning.spreadDegrees = j.at("spreadDegrees").get<float>();
                         tuning.playerFocus = j.at("playerFocus").get<int>();
                         tuning.decisionSeconds = j.at("decisionSeconds").get<double>();
                         tuning.itemChance = j.at("itemChance").get<float>();
                         tuning.safeChance = j.at("safeChance").get<float>();
                         return tuning;
                       }),
                       "difficulty.json");
}

// Two fallbacks meet here: a missing key reads as "normal", and text that does not parse becomes
// Difficulty::normal.
Difficulty storedDifficulty(const engine::Prefs& prefs) {
  return parseDifficulty(prefs.getString(kDifficultyPref, "normal")).value_or(Difficulty::normal);
}

void storeDifficulty(engine::Prefs& prefs, Difficulty level) {
  prefs.setString(kDifficultyPref, std::string(difficultyName(level)));
}

}  // namespace kestrune::content
