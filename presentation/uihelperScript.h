#pragma once
// The battle HUD: the player's kill count (kept as the text of `kills`), the damage the player's
// bullets dealt, references to the player's current robot, and the two large bars that show that
// robot's hit points and shield. The other displays are wired by the scene and shown as it gives them.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/fwd.h"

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

  // Fractions in [0, 1] of the player's current body: hit points of its maximum and shield of the
  // match's cap. Set by the battle when it binds the player's robot, as the HUD cannot read robots.
  struct BarFill { float health = 0; float shield = 0; };
  std::function<BarFill()> barFill;

  // The health and shield bars follow the player's current robot (a captured body too), after the
  // frame's hits, burns and heals, so they show what the frame left.
  void onAfterFrame() override;

  // One more kill on the kill text.
  void addkill();
};

}  // namespace kestrune
