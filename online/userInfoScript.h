#pragma once
// The profile panel: fills its texts from the server's profile of the stored player id. Without
// an id the panel keeps the texts of its scene and asks nothing.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/fwd.h"

namespace kestrune {

class userInfoScript : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> username;
  engine::Ref<engine::ui::Text> userxp;       // experience points
  engine::Ref<engine::ui::Text> wins;
  engine::Ref<engine::ui::Text> kills;
  engine::Ref<engine::ui::Text> damage;       // damage dealt, as the server writes it
  engine::Ref<engine::ui::Text> gamesPlayed;

  void onFirstFrame() override;

 private:
  // "username/experience/wins/kills/damage/games played"; a reply cut short or with an
  // experience that is no number fills the texts up to that point and leaves the rest.
  void showProfile(const std::string& reply);
};

}  // namespace kestrune
