/*
 * Spawns the sprite with the template's own local position and rotation, then copies only the
 * missile's position, not its rotation. Without a template there is no copy, and the later hooks
 * do nothing.
 */
#include "presentation/misslechildSprite.h"

#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

namespace kestrune {

void misslechildSprite::onFirstFrame() {
  if (!spritefab) return;
  const engine::Transform& own = spritefab->prototype().transform();
  insobject = world().spawn(*spritefab, own.localPosition(), own.localRotation());
}

void misslechildSprite::onFrame() {
  if (insobject) insobject->transform().setPosition(transform().position());
}

void misslechildSprite::onDestroy() {
  if (insobject) world().destroy(*insobject);
}

}  // namespace kestrune
