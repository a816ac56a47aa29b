#include "battle/robotController.h"

#include "ai/newaimovment.h"
#include "ai/playerMovment.h"
#include "battle/gameConfigs.h"
#include "battle/healthScript.h"
#include "engine/anim/AnimationController.h"
#include "engine/core/World.h"
#include "presentation/flowplayer.h"
#include "presentation/groupcolor.h"
#include "presentation/uihelperScript.h"

namespace kestrune {

namespace {
constexpr float kLongRange = 30;    // world units
constexpr float kMediumRange = 14;  // world units

template <class T>
void setEnabledIfPresent(engine::Entity& entity, bool enabled) {
  if (T* component = entity.get<T>()) component->setEnabled(enabled);
}
}  // namespace

void robotController::onCreate() {
  longrange = kLongRange;
  medrange = kMediumRange;
  fetchBodyAndSound();
  // Re-apply the template's state so that it is bound completely; a creator that switches the
  // state right after spawning overrides it.
  setRobotState(botstate);
  for (Weapons& record : weapons) {
    if (record.wprange == weaponRange::medRange) {
      record.range = medrange;
    } else if (record.wprange == weaponRange::longRange) {
      HaveLongRange = true;
      record.range = longrange;
    }
  }
}

void robotController::onFrame() { upgradeRobot(); }

void robotController::upgradeRobot() {}

void robotController::setRobotState(robotState state) {
  botstate = state;
  stopWalkAnimation();
  engine::Entity& self = entity();
  switch (state) {
    case robotState::ai:
      setEnabledIfPresent<playerMovment>(self, false);
      setEnabledIfPresent<newaimovment>(self, true);
      makeBodyDriven();
      if (groupcolor* colours = self.get<groupcolor>()) colours->setcolors("enemy");
      isOnGround = true;
      break;
    case robotState::player:
      setEnabledIfPresent<playerMovment>(self, true);
      setEnabledIfPresent<newaimovment>(self, false);
      bindPlayerView();
      makeBodyDriven();
      if (groupcolor* colours = self.get<groupcolor>()) colours->setcolors("player");
      isOnGround = true;
      if (gameConfigs::ins) gameConfigs::ins->playerBot = &self;
      break;
    case robotState::non:
      // An idle body keeps its physics settings, colours, camera and HUD as they were.
      setEnabledIfPresent<playerMovment>(self, false);
      setEnabledIfPresent<newaimovment>(self, false);
      break;
  }
}

void robotController::bindPlayerView() {
  // A battle scene always has both; elsewhere only ai and non are used, so a missing one is skipped.
  engine::World& w = world();
  if (engine::Entity* camera = w.findWithTag("MainCamera")) {
    if (flowplayer* follower = camera->get<flowplayer>()) follower->player = &entity();
  }
  if (engine::Entity* hud = w.findWithTag("uihelper")) {
    if (uihelperScript* helper = hud->get<uihelperScript>()) {
      helper->playerHS = get<healthScript>();
      helper->playerRC = this;
    }
  }
}

float robotController::getDPS() const {
  float total = 0;
  for (const Weapons& record : weapons) {
    total += record.bulletcount * record.bulletDamage / (record.reloadTime + record.bulletcount * record.shootspeed);
  }
  return total;
}

float robotController::getDamage() const {
  float total = 0;
  for (const Weapons& record : weapons) total += record.bulletDamage;
  return total;
}

// audiosoruce (the robot's audio source) joins when audio lands.
void robotController::fetchBodyAndSound() { botrg = get<engine::RigidBody>(); }

// The walk animation stops at once: its "speed" parameter goes to 0 without damping.
void robotController::stopWalkAnimation() {
  if (engine::AnimationController* animator = get<engine::AnimationController>()) animator->setFloat("speed", 0.0f);
}

// Non-kinematic, vertical position and all rotations frozen: the movement components turn the
// robot by rotating it directly and move it by its horizontal velocity.
void robotController::makeBodyDriven() {
  engine::RigidBody* body = botrg.get();
  if (!body) return;
  body->setKinematic(false);
  body->setFreezePosition(glm::bvec3(false, true, false));
  body->setFreezeRotation(glm::bvec3(true, true, true));
}

}  // namespace kestrune
