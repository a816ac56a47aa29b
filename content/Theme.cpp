/*
 * Turns the theme's JSON text into lookup tables and answers two kinds of question from them:
 * which colour or size belongs to a name, and whether a given colour or size comes from the theme
 * at all. Parsing fills a local object and hands it out only if no read threw and no colour check
 * recorded a problem. The shared instance is parsed on first use and is read-only afterwards.
 */
#include "content/Theme.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "content/EmbeddedData.h"
#include "content/JsonRead.h"
#include "engine/util/Assert.h"

namespace kestrune::content {
namespace {

// A colour [r, g, b, a] with channels in 0..1. Its own checks are not the JSON library's: it
// collects them, and parse() turns the first into its failure.
glm::vec4 colourOrProblem(const nlohmann::json& j, const std::string& what, std::string& problem) {
  // A wrong shape is only noted, and white stands in so that reading can go on; parse() then
  // fails, so the white never reaches a caller. A channel that is not a number throws instead.
  if (!j.is_array() || j.size() != 4) {
    if (problem.empty()) problem = what + " is not [r, g, b, a]";
    return glm::vec4(1.0f);
  }
  glm::vec4 c;
  for (int i = 0; i < 4; ++i) {
    c[i] = j.at(size_t(i)).get<float>();
    if ((c[i] < 0.0f || c[i] > 1.0f) && problem.empty()) problem = what + " has a channel outside 0..1";
  }
  return c;
}

// What a release build draws for a name the theme does not hold: impossible to overlook.
constexpr glm::vec4 kMissingColour{1.0f, 0.0f, 1.0f, 1.0f};
constexpr float kMissingFontSize = 16.0f;

// Alpha is left out, so a theme colour drawn at another opacity still matches. The tolerance is
// about half an 8-bit step (1/255 is roughly 0.0039): 0.500 matches 0.501 but not 0.504.
bool sameColour(const glm::vec4& a, const glm::vec4& b) {
  constexpr float kTolerance = 0.002f;
  return std::abs(a.r - b.r) < kTolerance && std::abs(a.g - b.g) < kTolerance && std::abs(a.b - b.b) < kTolerance;
}

}  // namespace

engine::Result<Theme> Theme::parse(std::string_view text) {
  Theme t;
  std::string problem;
  const auto readColour = [&problem](const nlohmann::json& j, const std::string& what) {
    return colourOrProblem(j, what, problem);
  };
  try {
    const nlohmann::json j = nlohmann::json::parse(text);
    for (const auto& [name, value] : j.at("palette").items()) t.palette_[name] = readColour(value, "palette." + name);
    // The order must follow the Team enum, because team() uses the enum's value as the index into
    // teams_.
    const char* teamNames[] = {"player", "enemy", "idle"};
    for (int i = 0; i < 3; ++i) {
      const auto& team = j.at("teams").at(teamNames[i]);
      t.teams_[i][0] = readColour(team.at("normal"), std::string("teams.") + teamNames[i] + ".normal");
      t.teams_[i][1] = readColour(team.at("colourBlind"), std::string("teams.") + teamNames[i] + ".colourBlind");
    }
    for (const auto& [name, value] : j.at("type").items()) t.type_[name] = value.get<float>();
    t.spacingUnit = j.at("spacing").at("unit").get<float>();
    t.cornerRadius = j.at("corners").at("radius").get<float>();
    t.smallCornerRadius = j.at("corners").at("small").get<float>();
    const auto& b = j.at("button");
    t.button = {readColour(b.at("normal"), "button.normal"),          readColour(b.at("primary"), "button.primary"),
                readColour(b.at("hover"), "button.hover"),            readColour(b.at("pressedTint"), "button.pressedTint"),
                readColour(b.at("focusRing"), "button.focusRing"),    readColour(b.at("disabled"), "button.disabled"),
                readColour(b.at("text"), "button.text"),              readColour(b.at("primaryText"), "button.primaryText")};
  } catch (const nlohmann::json::exception& e) {
    return engine::fail(std::string("theme: ") + e.what());
  }
  // Reached only when nothing threw: with a three-channel palette colour and no "teams" key, the
  // failure names the missing key, not the colour.
  if (!problem.empty()) return engine::fail("theme: " + problem);
  return t;
}

// The reference points into the palette or at the constant, so it must not outlive the theme.
const glm::vec4& Theme::colour(std::string_view name) const {
  const auto it = palette_.find(name);
  KESTRUNE_ASSERT(it != palette_.end(), "theme: no colour of this name");
  return it != palette_.end() ? it->second : kMissingColour;
}

float Theme::fontSize(std::string_view name) const {
  const auto it = type_.find(name);
  KESTRUNE_ASSERT(it != type_.end(), "theme: no type size of this name");
  return it != type_.end() ? it->second : kMissingFontSize;
}

glm::vec4 Theme::team(Team team, bool colourBlind) const { return teams_[static_cast<int>(team)][colourBlind ? 1 : 0]; }

bool Theme::holds(const glm::vec4& c) const {
  for (const auto& [name, value] : palette_) {
    if (sameColour(value, c)) return true;
  }
  for (const auto& team : teams_) {
    if (sameColour(team[0], c) || sameColour(team[1], c)) return true;
  }
  // A held button shows its face multiplied by the tint, so the products are compared: a face
  // channel of 0.5 under a tint of 0.8 is looked up as 0.4. The tint alone does not count as a
  // theme colour.
  const glm::vec4 states[] = {button.normal, button.primary, button.hover, button.focusRing,
                              button.disabled, button.text, button.primaryText,
                              button.normal * button.pressedTint, button.primary * button.pressedTint};
  for (const glm::vec4& s : states) {
    if (sameColour(s, c)) return true;
  }
  return false;
}

bool Theme::holdsSize(float fontSize) const {
  for (const auto& [name, size] : type_) {
    if (std::abs(size - fontSize) < 0.01f) return true;
  }
  return false;
}

const Theme& theme() {
  static const Theme parsed = valueOrReport(Theme::parse(embeddedFile("theme.json")), "theme.json");
  return parsed;
}

}  // namespace kestrune::content
