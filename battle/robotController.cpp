#include "battle/robotController.h"

#include <string>

#include "battle/gameConfigs.h"
#include "battle/healthScript.h"
#include "battle/robotDriver.h"
#include "engine/anim/AnimationController.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "presentation/AudioHandler.h"
#include "presentation/flowplayer.h"
#include "presentation/groupcolor.h"
#include "presentation/minimaphandler.h"
#include "presentation/uihelperScript.h"

namespace kestrune {

namespace {
// The first driver of `kind` on the robot, if it has one.
robotDriver* driverOf(const engine::Entity& robot, robotState kind) {
  for (robotDriver* driver : robot.getAll<robotDriver>()) {
    if (driver->drives() == kind) return driver;
  }
  return nullptr;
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

void robotController::upgradeRobot() {
  const int m = collectedMass;
  int level = 0;
  for (int row = kTopLevel; row > 0; --row) {
    if (m >= row * kMassPerLevel) {
      level = row;
      break;
    }
  }
  curLevel = level;
  if (engine::ui::Image* bar = levelimg.get()) bar->setFill(float(m - level * kMassPerLevel) / float(kMassPerLevel));
  // The first and second fire intervals of the level, seconds between shots of a burst.
  const FireIntervals* table = fireIntervals.get();
  auto writeIntervals = [this, table](int row) {
    if (!table || size_t(row) >= table->byLevel.size()) return;
    if (weapons.size() > 0) weapons[0].shootspeed = table->byLevel[size_t(row)][0];
    if (weapons.size() > 1) weapons[1].shootspeed = table->byLevel[size_t(row)][1];
  };
  if (level == 0) {
    writeIntervals(0);
    if (table && botstate == robotState::player && !weapons.empty()) weapons[0].shootspeed = table->playerFirst;
  } else {
    showUpgradePart(size_t(level - 1));
    if (level == 1) {
      // Level 1 keeps the intervals that level 0 last wrote.
      if (!wpups.empty()) {
        if (engine::Component* extra = wpups[0].get()) extra->setEnabled(true);
      }
    } else {
      writeIntervals(level);
    }
  }
  if (lastlevel < curLevel) announceLevel();
}

void robotController::showUpgradePart(size_t index) {
  if (index < robotups.size()) {
    if (engine::Entity* part = robotups[index].get()) part->setActive(true);
  }
}

void robotController::announceLevel() {
  if (uilevel) uilevel->text = std::to_string(curLevel + 1);
  lastlevel = curLevel;
  if (upgradeEffect) {
    world().spawn(*upgradeEffect, transform().position(), engine::math::euler(-90.0f, 0.0f, 0.0f), &entity());
  }
  AudioHandler::request("item");
}

void robotController::setRobotState(robotState state) {
  botstate = state;
  stopWalkAnimation();
  engine::Entity& self = entity();
  switch (state) {
    case robotState::ai:
      enableDriver(state);
      makeBodyDriven();
      if (groupcolor* colours = self.get<groupcolor>()) colours->setcolors("enemy");
      isOnGround = true;
      break;
    case robotState::player:
      enableDriver(state);
      bindPlayerView();
      makeBodyDriven();
      if (groupcolor* colours = self.get<groupcolor>()) colours->setcolors("player");
      isOnGround = true;
      if (gameConfigs::ins) gameConfigs::ins->playerBot = &self;
      break;
    case robotState::non:
      // An idle body keeps its physics settings, colours, camera and HUD as they were.
      enableDriver(state);
      break;
  }
}

void robotController::enableDriver(robotState state) {
  // The player's driver first, as the order of the enable and disable callbacks is part of a
  // seeded match.
  for (robotState kind : {robotState::player, robotState::ai}) {
    if (robotDriver* driver = driverOf(entity(), kind)) driver->setEnabled(kind == state);
  }
}

void robotController::bindPlayerView() {
  // A battle scene always has both; elsewhere only ai and non are used, so a missing one is skipped.
  engine::World& w = world();
  if (engine::Entity* camera = w.findWithTag("MainCamera")) {
    if (flowplayer* follower = camera->get<flowplayer>()) follower->player = &entity();
  }
  if (minimaphandler* minimap = w.findObjectOfType<minimaphandler>()) minimap->player = &entity();
  if (engine::Entity* hud = w.findWithTag("uihelper")) {
    if (uihelperScript* helper = hud->get<uihelperScript>()) {
      helper->playerHS = get<healthScript>();
      helper->playerRC = this;
      // Once the player's robot is gone (its references test false) both bars are empty.
      helper->barFill = [hs = engine::Ref<healthScript>(get<healthScript>()),
                         rc = engine::Ref<robotController>(this)]() {
        uihelperScript::BarFill fill;
        if (!hs || !rc) return fill;
        if (rc->health > 0) fill.health = hs->health / rc->health;
        // The shield's maximum is the match's shield cap: the same scale for every body.
        const float cap = gameConfigs::ins ? gameConfigs::ins->MaxShild : 0.0f;
        if (cap > 0) fill.shield = hs->shild / cap;
        return fill;
      };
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

void robotController::fetchBodyAndSound() {
  botrg = get<engine::RigidBody>();
  audiosoruce = get<engine::AudioSource>();
}

// The walk animation stops at once: its "speed" parameter goes to 0 without damping.
void robotController::stopWalkAnimation() {
  if (engine::AnimationController* animator = get<engine::AnimationController>()) animator->setFloat("speed", 0.0f);
}

// Non-kinematic with all rotations frozen: the movement components turn the robot by rotating
// it directly and move it by its horizontal velocity, never touching the vertical one. The height
// is left to gravity rather than frozen: the drop-in creates robots 7 units above the ground, and
// a frozen height would leave them hovering there for the whole match.
// The body is a ground mover (content/RobotBodies.cpp): once it has landed the physics wrapper
// walks it by that velocity and keeps it out of walls, props and other robots.
void robotController::makeBodyDriven() {
  engine::RigidBody* body = botrg.get();
  if (!body) return;
  body->setKinematic(false);
  body->setFreezePosition(glm::bvec3(false, false, false));
  body->setFreezeRotation(glm::bvec3(true, true, true));
}

}  // namespace kestrune
