#pragma once
// Live hit points, shield and ammunition of a robot. For now it only holds its fields; the zone
// burn, the health bar and the destruction of the robot come with the hit-point rules.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/ui/Image.h"

namespace kestrune {

class robotController;

class healthScript : public engine::Component {
 public:
  float health = 0;    // live hit points
  float shild = 0;     // shield points; bullets are taken from it while above 0
  float ammo = 0;      // ammunition stock
  bool isinSafe = false;  // inside the safe zone's trigger volume
  engine::Ref<robotController> robotRC;
  std::vector<const engine::Template*> explosionEffects;  // one is chosen at destruction
  const engine::Template* itembotFab = nullptr;           // kept from the template; nothing uses it
  const engine::Template* item = nullptr;                 // the drop left where the robot dies
  engine::Ref<engine::ui::Image> healtbar;                // fill = live / maximum hit points
  std::vector<engine::Ref<engine::Entity>> botparts;      // body parts thrown off at destruction
  const engine::Template* burnEffect = nullptr;           // shown while the zone burns the robot

 private:
  bool started = false;  // entered the safe zone at least once
  bool isdead = false;   // destruction has run
  engine::Ref<engine::Entity> CurBurnEff;  // the burn effect on the robot now
};

}  // namespace kestrune
