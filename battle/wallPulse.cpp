/*
 * Runs one endless routine that lights the walls one after another.
 */
#include "battle/wallPulse.h"

#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace kestrune {

void wallPulse::onFirstFrame() { startRoutine(pulse()); }

engine::Routine wallPulse::pulse() {
  for (;;) {
    // Without this wait, a round that finds no wall would loop forever without suspending.
    co_await engine::seconds(kPulseSeconds);
    world().findAllWithTag("wallpulse", found_);
    // Walls can be destroyed during the waits below; a Ref then tests false, where a raw pointer
    // would dangle.
    walls_.assign(found_.begin(), found_.end());
    for (const engine::Ref<engine::Entity>& wall : walls_) {
      if (!wall) continue;
      engine::Ref<engine::Entity> light = wall->child(0);
      if (!light) continue;
      light->setActive(true);
      co_await engine::seconds(kPulseSeconds);
      if (light) light->setActive(false);
    }
  }
}

}  // namespace kestrune
