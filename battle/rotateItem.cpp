/*
 * Scales the turn by frame time: a 0.02 s frame turns the item 1 degree.
 */
#include "battle/rotateItem.h"

#include "engine/core/Entity.h"
#include "engine/core/World.h"

namespace kestrune {

void rotateItem::onFrame() {
  transform().rotate(glm::vec3(0.0f, 1.0f, 0.0f), kDegreesPerSecond * world().time().delta(), false);
}

}  // namespace kestrune
