#include "presentation/uihelperScript.h"

#include "battle/gameConfigs.h"
#include "battle/healthScript.h"
#include "battle/robotController.h"
#include "engine/core/World.h"
#include "engine/util/Format.h"

#if __has_include("battle/zoneScript.h")
#include "battle/zoneScript.h"
#define KESTRUNE_HAS_ZONE 1
#endif

namespace kestrune {

void uihelperScript::onFirstFrame() { fetchZone(); }

void uihelperScript::fetchZone() {
#ifdef KESTRUNE_HAS_ZONE
  if (engine::Entity* zone = world().findWithTag("zone")) zonescript = zone->get<zoneScript>();
#endif
  // Without the zone component in the build nothing can be found; nothing reads it either.
}

void uihelperScript::onAfterFrame() { showBars(); }

void uihelperScript::showBars() {
  // After the frame's hits, burns and heals, so the bars show what the frame left. Once the
  // player's robot is gone (its references test false) both bars are empty.
  const healthScript* hs = playerHS.get();
  const robotController* rc = playerRC.get();
  if (engine::ui::Image* bar = health.get()) {
    bar->setFill(hs && rc && rc->health > 0 ? hs->health / rc->health : 0.0f);
  }
  if (engine::ui::Image* bar = shild.get()) {
    // The shield's maximum is the match's shield cap: the same scale for every body.
    const float cap = gameConfigs::ins ? gameConfigs::ins->MaxShild : 0.0f;
    bar->setFill(hs && cap > 0 ? hs->shild / cap : 0.0f);
  }
}

void uihelperScript::addkill() {
  if (!kills) return;
  // The scene starts the text as a decimal number and only this writes it; a text that is not one
  // counts as 0 rather than stopping the match.
  const int count = engine::parseInt(kills->text).value_or(0);
  kills->text = std::to_string(count + 1);
}

}  // namespace kestrune
