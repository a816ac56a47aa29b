/*
 * Logs a line, then spawns the template, if one is set, with the dying object's world position and
 * rotation.
 */
#include "presentation/OndestroyEffect.h"

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/util/Log.h"

namespace kestrune {

void OndestroyEffect::onDestroy() {
  engine::log::line("detroyeffect is here");
  if (DestroyEffect) world().spawn(*DestroyEffect, transform().position(), transform().rotation());
}

}  // namespace kestrune
