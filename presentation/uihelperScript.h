#pragma once
// The battle HUD: the player's kill count (kept as the text of `kills`), the damage the player's
// bullets dealt, references to the zone and the player's current robot, and the two large bars
// that show that robot's hit points and shield. The other displays are wired by the scene and
// shown as it gives them.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace kestrune {

class healthScript;
class robotController;
class zoneScript;

class uihelperScript : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> timer;
  engine::Ref<engine::ui::Text> playerCount;
  engine::Ref<engine::ui::Text> kills;   // the player's kill count as decimal text: its only store
  engine::Ref<engine::ui::Text> ammo;
  engine::Ref<engine::ui::Image> health;
  engine::Ref<engine::ui::Image> shild;
  engine::Ref<zoneScript> zonescript;    // the zone of the object tagged "zone", found before the first frame
  engine::Ref<healthScript> playerHS;    // the player's current robot, set by the robot model
  engine::Ref<robotController> playerRC;
  float damage = 0;                      // damage of the player's bullets this match

  void onFirstFrame() override;
  // The health and shield bars follow the player's current robot (a captured body too).
  void onAfterFrame() override;

  // One more kill on the kill text.
  void addkill();
  // Scheduled by nothing; the displays show what the scene gives them.
  void updateEverySec() {}

 private:
  void fetchZone();
  void showBars();
};

}  // namespace kestrune
