#include "battle/robotGetter.h"

#include "battle/gameConfigs.h"

#include "battle/healthScript.h"
#include "battle/robotController.h"
#include "engine/core/Entity.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "presentation/AudioHandler.h"
#include "engine/core/World.h"

namespace kestrune {

namespace {
void setActiveIfSet(const engine::Ref<engine::Entity>& object, bool active) {
  if (engine::Entity* e = object.get()) e->setActive(active);
}
}  // namespace

void robotGetter::makebot(const engine::Template* robotTemplate) {
  if (!robotTemplate) return;
  // The copy keeps the template's own state, which is idle.
  engine::Entity& copy = world().spawn(*robotTemplate, transform().position(), transform().rotation());
  itembot = copy;
  copy.setTag("itembot");
  sethexagon();
}

void robotGetter::sethexagon() {
  setActiveIfSet(hex_common, false);
  setActiveIfSet(hex_rare, false);
  setActiveIfSet(hex_epic, false);
  setActiveIfSet(hex_legendary, false);
  engine::Entity* bot = itembot.get();
  const robotController* controller = bot ? bot->get<robotController>() : nullptr;
  if (!controller) return;
  if (robotname) robotname->text = controller->robotName;
  switch (controller->robottype) {
    case robotType::common: setActiveIfSet(hex_common, true); break;
    case robotType::rare: setActiveIfSet(hex_rare, true); break;
    case robotType::epic: setActiveIfSet(hex_epic, true); break;
    case robotType::legendary: setActiveIfSet(hex_legendary, true); break;
  }
}

void robotGetter::onTriggerStay(engine::Collider& other) {
  if (isgetting || !other.entity().compareTag("robot")) return;
  if (&other.entity() == itembot.get()) return;
  currenthit = other;
  isgetting = true;
}

void robotGetter::onTriggerEnd(engine::Collider& other) {
  if (!other.entity().compareTag("robot") || currenthit.get() != &other) return;
  resetCapture();
}

void robotGetter::onFrame() {
  if (!itembot) {
    // The idle robot was destroyed: the point goes with it.
    world().destroy(entity());
    return;
  }
  engine::Collider* hit = currenthit.get();
  if (!isgetting || !hit) return;
  const float dt = world().time().delta();
  if (waittoGetAgain > 0 || !hit->entity().compareTag("robot")) {
    // The cool-down only runs down while a robot stands here; the next physics step in which it
    // is still inside starts the capture again.
    waittoGetAgain -= dt;
    resetCapture();
    return;
  }
  engine::ui::Image* ring = circleImage.get();
  if (!ring) return;  // without its ring the point cannot show or keep progress
  ring->setFill(ring->fillAmount + dt * timetoget);
  if (ring->fillAmount < 1.0f) return;
  capture(hit->entity());
}

void robotGetter::capture(engine::Entity& capturer) {
  engine::Entity& idle = *itembot.get();
  robotController* oldController = capturer.get<robotController>();
  robotController* newController = idle.get<robotController>();
  if (!oldController || !newController) {
    // Only a robot's root can drive a body; anything else just loses its progress.
    resetCapture();
    return;
  }
  waittoGetAgain = kCoolDown;
  idle.setTag("robot");
  capturer.setTag("itembot");
  const robotState driver = oldController->botstate;
  if (driver == robotState::player) AudioHandler::request("changebot");
  newController->setRobotState(driver);
  oldController->setRobotState(robotState::non);
  if (gameConfigs::ins) ++gameConfigs::ins->captures;
  // The driver takes shield and ammunition along; hit points stay with each body.
  const healthScript* oldHealth = capturer.get<healthScript>();
  healthScript* newHealth = idle.get<healthScript>();
  if (oldHealth && newHealth) {
    newHealth->shild = oldHealth->shild;
    newHealth->ammo = oldHealth->ammo;
  }
  itembot = capturer;
  const glm::vec3 here = transform().position();
  const glm::vec3 body = capturer.transform().position();
  transform().setPosition(glm::vec3(body.x, here.y, body.z));
  sethexagon();
  resetCapture();
}

void robotGetter::resetCapture() {
  isgetting = false;
  currenthit.reset();
  if (circleImage) circleImage->setFill(0);
}

}  // namespace kestrune
