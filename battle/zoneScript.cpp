/*
 * Scatters the next-zone marker once, then in each frame of a started match shrinks the safe zone
 * and moves it toward that marker.
 */
#include "battle/zoneScript.h"

#include "battle/gameConfigs.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/util/Random.h"

namespace kestrune {

void zoneScript::onFirstFrame() {
  engine::Random& random = world().random();
  // Both draws are made even without a marker, so the world's random sequence advances equally
  // either way.
  const float a = random.range(-kMarkerRange, kMarkerRange);
  const float b = random.range(-kMarkerRange, kMarkerRange);
  if (nextzone) nextzone->transform().setLocalPosition({a, 0.0f, b});
}

void zoneScript::onFrame() {
  if (!gameConfigs::ins || !gameConfigs::ins->isGameStarted || !safezone) return;
  // At shrinkspeed 2, a 0.02 s frame gives 0.04.
  const float step = shrinkspeed * world().time().delta();
  engine::Transform& zone = safezone->transform();
  zone.setLocalScale(engine::math::moveTowards(zone.localScale(), glm::vec3(0.0f), step));
  if (nextzone) zone.setPosition(engine::math::moveTowards(zone.position(), nextzone->transform().position(), step));
}

}  // namespace kestrune
