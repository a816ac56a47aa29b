/*
 * Turns one robot's figures into the panel's texts, reading them from the controller at each call
 * and keeping nothing between calls.
 */
#include "frontend/robotInfoScript.h"

#include "battle/robotController.h"
#include "engine/ui/Text.h"
#include "engine/util/Format.h"

namespace kestrune {
namespace {

// A label that isn't wired is skipped, so a panel may show only some of the figures.
void setText(const engine::Ref<engine::ui::Text>& label, std::string value) {
  if (label) label->text = std::move(value);
}

}  // namespace

std::string robotTypeName(robotType type) {
  switch (type) {
    case robotType::common: return "common";
    case robotType::rare: return "rare";
    case robotType::epic: return "epic";
    case robotType::legendary: return "legendary";
  }
  return std::to_string(static_cast<int32_t>(type));  // a value outside the enumeration
}

void robotInfoScript::setBotInfo(const robotController& rc) {
  setText(botname, rc.robotName);
  setText(bottype, robotTypeName(rc.robottype));
  setText(bothitpoint, engine::formatNumber(rc.health));
  setText(botdamage, engine::formatNumber(rc.getDamage()));
  // A tie goes to the even neighbour: 12.5 reads 12, while 13.5 reads 14.
  setText(botdps, engine::formatInt(engine::roundHalfEven(rc.getDPS())));
  // The speed factor is shown as a percentage; double keeps 0.8f from reading 80.00001.
  setText(botspeed, engine::formatNumber(static_cast<double>(rc.moveSpeed) * 100.0));
  setText(botRange, rc.HaveLongRange ? "Yes" : "no");
}

}  // namespace kestrune
