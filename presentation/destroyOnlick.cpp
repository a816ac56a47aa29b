/*
 * Hands the given object to the world for destruction; an unset reference does nothing.
 */
#include "presentation/destroyOnlick.h"

#include "engine/core/World.h"

namespace kestrune {

void destroyOnlick::onDestroyClick(engine::Ref<engine::Entity> obj) {
  if (obj) world().destroy(*obj);
}

}  // namespace kestrune
