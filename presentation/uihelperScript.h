#pragma once
// The battle HUD: the player's kill count (kept as the text of `kills`), the damage the player's
// bullets dealt, and references to the player's current robot. The other displays
// are wired by the scene and shown as it gives them.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace kestrune {

class healthScript;
class robotController;

class uihelperScript : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> timer;
  engine::Ref<engine::ui::Text> playerCount;
  engine::Ref<engine::ui::Text> kills;   // the player's kill count as decimal text: its only store
  engine::Ref<engine::ui::Text> ammo;
  engine::Ref<engine::ui::Image> health;
  engine::Ref<engine::ui::Image> shild;
  engine::Ref<healthScript> playerHS;    // the player's current robot, set by the robot model
  engine::Ref<robotController> playerRC;
  float damage = 0;                      // damage of the player's bullets this match

  // One more kill on the kill text.
  void addkill();
};

}  // namespace kestrune
