#pragma once
// The one look of every screen, read from content/data/theme.json: the palette (with the three
// team colours and their colour-blind alternatives), the type scale, the spacing grid, the corner
// radius and the button states. Builders ask the theme by name instead of writing a colour or a
// font size. An unknown name is a programming error: it is asserted, so a typo fails the first
// build of the screen in a test (a release build shows it in a loud magenta instead).
#include <map>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/util/Result.h"

namespace kestrune::content {

enum class Team { player, enemy, idle };

struct ButtonStyle {
  glm::vec4 normal{1.0f};       // an ordinary button's face
  glm::vec4 primary{1.0f};      // the one main action of a screen (PLAY, OK)
  glm::vec4 hover{1.0f};        // laid over the face while the pointer or the focus is on it
  glm::vec4 pressedTint{1.0f};  // multiplies the face while held
  glm::vec4 focusRing{1.0f};    // the ring around the focused button
  glm::vec4 disabled{1.0f};     // laid over a button that cannot be pressed
  glm::vec4 text{1.0f};
  glm::vec4 primaryText{1.0f};
};

class Theme {
 public:
  // Parses a theme document; fails naming what is missing or malformed.
  static engine::Result<Theme> parse(std::string_view json);

  const glm::vec4& colour(std::string_view name) const;
  float fontSize(std::string_view name) const;
  // `steps` units of the spacing grid.
  float space(float steps) const { return spacingUnit * steps; }
  glm::vec4 team(Team team, bool colourBlind = false) const;

  // Every colour the theme holds: the palette, the teams (both forms) and the button states.
  // A colour on screen that is not one of these, at any opacity, came from outside the theme.
  bool holds(const glm::vec4& colour) const;
  // A step of the type scale.
  bool holdsSize(float fontSize) const;

  float spacingUnit = 8.0f;
  float cornerRadius = 12.0f;
  float smallCornerRadius = 6.0f;
  ButtonStyle button;

 private:
  std::map<std::string, glm::vec4, std::less<>> palette_;
  std::map<std::string, float, std::less<>> type_;
  glm::vec4 teams_[3][2]{};
};

// The game's theme, parsed once from the embedded content data.
const Theme& theme();

}  // namespace kestrune::content
