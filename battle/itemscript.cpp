#include "battle/itemscript.h"

#include <algorithm>

#include "battle/gameConfigs.h"
#include "battle/healthScript.h"
#include "battle/robotController.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"

namespace kestrune {

void itemscript::onFirstFrame() {
  itemtype = itemType::health;
  if (gameConfigs::ins) giveAmount = gameConfigs::ins->healthGiveAmount;
  if (engine::Entity* look = healthchild.get()) look->setActive(true);
}

void itemscript::onTriggerStay(engine::Collider& other) {
  engine::Entity& robot = other.entity();
  // Idle robots on capture points are tagged "itembot" and cannot take items.
  if (!robot.compareTag("robot") || destroyPending()) return;
  const robotController* controller = robot.get<robotController>();
  healthScript* health = robot.get<healthScript>();
  // A "robot" shape away from the robot's root carries neither; it cannot be healed.
  if (!controller || !health) return;
  const float max = controller->health;
  const float current = health->health;
  if (!(max > current)) return;  // full health: the item stays for a later robot
  health->health = std::min(current + float(giveAmount), max);
  if (healtheffect) {
    world().spawn(*healtheffect, robot.transform().position(), engine::math::euler(-90.0f, 0.0f, 0.0f), &robot);
  }
  world().destroy(entity());
}

}  // namespace kestrune
