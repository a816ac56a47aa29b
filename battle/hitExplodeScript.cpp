/*
 * The first contact spends the object, and the distance to the player's robot then picks one of
 * two outcomes. Far away, the toucher's collectedMass grows at once and the object is destroyed.
 * Nearby, or when there is no player robot, the pieces are released to physics and piecesToMass
 * makes them collectable after a delay.
 */
#include "battle/hitExplodeScript.h"

#include <glm/glm.hpp>

#include "battle/BattleLayers.h"
#include "battle/gameConfigs.h"
#include "battle/massScript.h"
#include "battle/robotController.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"

namespace kestrune {

void hitExplodeScript::onTriggerBegin(engine::Collider& other) {
  if (onlyonce) return;
  onlyonce = true;
  engine::Entity* player = gameConfigs::ins ? gameConfigs::ins->playerBot.get() : nullptr;
  if (player && glm::distance(transform().position(), player->transform().position()) > kFarBurstDistance) {
    // Nobody would see the pieces fly: pay the toucher directly. The toucher is the object that
    // carries the touching shape's body, so a robot's collection volume pays the robot.
    engine::RigidBody* body = other.attachedBody();
    engine::Entity& toucher = body ? body->entity() : other.entity();
    if (robotController* controller = toucher.get<robotController>()) {
      // One unit per direct child: a heap of 12 pieces adds 12.
      controller->collectedMass += int(entity().children().size());
    }
    world().destroy(entity());
    return;
  }
  for (engine::Entity* piece : entity().children()) {
    engine::RigidBody* body = piece->get<engine::RigidBody>();
    // A piece that already has a body keeps its own mass and box.
    if (!body) {
      body = &piece->add<engine::RigidBody>();
      body->setMass(pieceMass);
      piece->add<engine::BoxCollider>().setSize(pieceSize);
      if (massScript* mass = piece->get<massScript>()) mass->myrb = body;
    }
    body->setKinematic(false);
  }
  startRoutine(piecesToMass());
}

engine::Routine hitExplodeScript::piecesToMass() {
  co_await engine::seconds(massScript::kCollectDelay);
  // The children are read after the wait, so a piece that has left the object by then is not
  // touched.
  for (engine::Entity* piece : entity().children()) piece->setLayer(layers::mass);
}

}  // namespace kestrune
