#include "content/DifficultyContent.h"

#include <string>

#include <nlohmann/json.hpp>

#include "content/EmbeddedData.h"
#include "engine/prefs/Prefs.h"
#include "engine/util/Log.h"

namespace kestrune::content {

BotTuning botTuning(Difficulty level) {
  BotTuning tuning;
  try {
    const nlohmann::json j =
        nlohmann::json::parse(embeddedFile("difficulty.json")).at("levels").at(std::string(difficultyName(level)));
    tuning.reactionSeconds = j.at("reactionSeconds").get<float>();
    tuning.aimTurnRate = j.at("aimTurnRate").get<float>();
    tuning.spreadDegrees = j.at("spreadDegrees").get<float>();
    tuning.playerFocus = j.at("playerFocus").get<int>();
    tuning.decisionSeconds = j.at("decisionSeconds").get<double>();
    tuning.itemChance = j.at("itemChance").get<float>();
    tuning.safeChance = j.at("safeChance").get<float>();
  } catch (const nlohmann::json::exception& e) {
    engine::log::error(std::string("difficulty.json: ") + e.what());
    return BotTuning{};
  }
  return tuning;
}

Difficulty storedDifficulty(const engine::Prefs& prefs) {
  return parseDifficulty(prefs.getString(kDifficultyPref, "normal")).value_or(Difficulty::normal);
}

void storeDifficulty(engine::Prefs& prefs, Difficulty level) {
  prefs.setString(kDifficultyPref, std::string(difficultyName(level)));
}

}  // namespace kestrune::content
