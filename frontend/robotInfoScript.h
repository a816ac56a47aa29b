#pragma once
// The stat panel of the robot browser: seven texts filled from the robot on show.
#include <string>

#include "battle/robotEnums.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/fwd.h"

namespace kestrune {

class robotController;

class robotInfoScript : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> botname;      // the robot's name
  engine::Ref<engine::ui::Text> bottype;      // its rarity
  engine::Ref<engine::ui::Text> bothitpoint;  // maximum hit points
  engine::Ref<engine::ui::Text> botdamage;    // one bullet of each weapon, summed
  engine::Ref<engine::ui::Text> botdps;       // damage per second, rounded halves to even
  engine::Ref<engine::ui::Text> botspeed;     // speed factor x 100
  engine::Ref<engine::ui::Text> botRange;     // "Yes" with a long-range weapon, otherwise "no"

  void setBotInfo(const robotController& rc);
};

// "common", "rare", "epic" or "legendary".
std::string robotTypeName(robotType type);

}  // namespace kestrune
