/*
 * Carries the name between field and preferences: a stored name fills the field on the first
 * frame, and OnSaveName writes the field's text back.
 */
#include "frontend/saveplayerName.h"

#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/InputField.h"

namespace kestrune {
namespace {
constexpr const char* kPlayerName = "playerName";
}

void saveplayerName::onFirstFrame() {
  if (playerNameInput && world().prefs().hasKey(kPlayerName)) {
    playerNameInput->setText(world().prefs().getString(kPlayerName));
  }
}

void saveplayerName::OnSaveName() {
  if (!playerNameInput) return;
  world().prefs().setString(kPlayerName, playerNameInput->text);
}

}  // namespace kestrune
