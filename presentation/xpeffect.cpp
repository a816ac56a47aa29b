/*
 * Remembers the sprite's colour at creation; each enabling restores it and restarts the delay,
 * whose routine sets the flag that lets onFrame fade.
 */
#include "presentation/xpeffect.h"

#include <algorithm>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"

namespace kestrune {

void xpeffect::onCreate() {
  spr = get<engine::SpriteRenderer>();
  if (spr) startColor = spr->color;
}

void xpeffect::onEnable() {
  startfade = false;
  // A wait left over from an earlier enabling would otherwise start the fade too soon.
  stopAllRoutines();
  startRoutine(startFadeLater());
  if (spr) spr->color = startColor;
}

engine::Routine xpeffect::startFadeLater() {
  co_await engine::seconds(fadeAfter);
  startfade = true;
}

void xpeffect::onFrame() {
  if (!startfade || !spr || fadeSpeed == 0 || spr->color.a <= kSmallestAlpha) return;
  // The clamp keeps a long frame from pushing alpha below zero.
  const float t = std::clamp(fadeSpeed * world().time().delta(), 0.0f, 1.0f);
  spr->color.a += (0.0f - spr->color.a) * t;
}

}  // namespace kestrune
