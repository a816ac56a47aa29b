#include "presentation/uihelperScript.h"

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

void uihelperScript::addkill() {
  if (!kills) return;
  // The scene starts the text as a decimal number and only this writes it; a text that is not one
  // counts as 0 rather than stopping the match.
  const int count = engine::parseInt(kills->text).value_or(0);
  kills->text = std::to_string(count + 1);
}

}  // namespace kestrune
