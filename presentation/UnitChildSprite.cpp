/*
 * Spawns a separate sprite object for a unit, points its direction pickers at the unit, moves it
 * along each frame and destroys it with the unit.
 */
#include "presentation/UnitChildSprite.h"

#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "presentation/IsoAnim.h"
#include "presentation/IsoRotate.h"

namespace kestrune {

void UnitChildSprite::onFirstFrame() {
  if (!spritefab) return;
  const engine::Transform& own = spritefab->prototype().transform();
  insobject = world().spawn(*spritefab, own.localPosition(), own.localRotation());
  // Only direct children are wired up; one carrying both pickers gets just its IsoRotate set.
  for (engine::Entity* child : insobject->children()) {
    if (IsoRotate* picker = child->get<IsoRotate>()) {
      picker->angleobject = entity();
    } else if (IsoAnim* animated = child->get<IsoAnim>()) {
      animated->angleobject = entity();
    }
  }
}

void UnitChildSprite::onAfterFrame() {
  if (insobject) insobject->transform().setPosition(transform().position());
}

void UnitChildSprite::onDestroy() {
  // The copy has no tie to the unit's hierarchy, so it must be destroyed explicitly.
  if (insobject) world().destroy(*insobject);
}

}  // namespace kestrune
