#include "combat/turretController.h"

#include <algorithm>
#include <cmath>

#include "battle/gameConfigs.h"
#include "battle/robotController.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "presentation/cameraStick.h"

namespace kestrune {

void turretController::onCreate() {
  if (engine::LineRenderer* line = attackline.get()) line->entity().setActive(false);
  mycollider = get<engine::SphereCollider>();
  engine::Entity* stick = world().findWithTag("joystickWeapon");
  if (!stick) {
    // Robot displays outside a battle: the turret never aims, so its guns never fire.
    setEnabled(false);
    return;
  }
  joystick = stick->get<engine::ui::Joystick>();
  joystickImage = stick->get<engine::ui::Image>();
  if (engine::ui::Image* image = joystickImage.get()) firstColor = image->color;
}

void turretController::onFirstFrame() {
  if (robotController* rc = robotRC.get()) {
    const float range = rc->HaveLongRange ? rc->longrange : rc->medrange;
    // The sphere scales with the robot; dividing by its scale makes it reach range in world units.
    const float scaleX = rc->transform().localScale().x;
    if (engine::SphereCollider* sphere = mycollider.get(); sphere && scaleX != 0) sphere->setRadius(range / scaleX);
  }
  lastdir = transform().rotation();
}

void turretController::offer(engine::Collider& other) {
  engine::Entity& object = other.entity();
  if (!object.compareTag("robot")) return;
  const float distance = glm::length(object.transform().position() - transform().position());
  const BotTuning* tuning = gameConfigs::botTuningFor(robotRC.get());
  const bool offeredPlayer = gameConfigs::isPlayerRobot(&object);
  if (tuning && tuning->playerFocus != 0 && enemy && offeredPlayer != gameConfigs::isPlayerRobot(enemy.get())) {
    // The difficulty ranks the player's robot before (or after) every other, whatever the distance.
    if (offeredPlayer == (tuning->playerFocus > 0)) {
      closesd = distance;
      enemy = object;
    }
    return;
  }
  if (closesd == 0 || distance < closesd) {
    closesd = distance;
    enemy = object;
  }
}

void turretController::onTriggerEnd(engine::Collider& other) {
  // Any robot leaving drops the target; those still inside are offered again next step.
  if (!other.entity().compareTag("robot")) return;
  enemy.reset();
  closesd = 0;
}

void turretController::onFrame() {
  if (!gameConfigs::ins || !gameConfigs::ins->isGameStarted) return;
  if (!enemy) closesd = 0;
  robotController* rc = robotRC.get();
  if (!waitforground) {
    if (rc && rc->isOnGround) waitforground = true;
    return;
  }
  if (!rc) return;
  const float dt = world().time().delta();
  glm::vec3 stickDirection(0.0f);
  bool fire = false;
  steered_ = rc->botstate == robotState::player && aimStickInput(stickDirection, fire);
  if (steered_) {
    stickAim(stickDirection, fire, dt);
  } else if (rc->botstate == robotState::ai || rc->botstate == robotState::player) {
    autoAim(dt);
  } else {
    lastdir = turnedTowardBody(dt);
    isshooting = false;
    enemy.reset();
  }
  transform().setRotation(lastdir);
  if (engine::Entity* fix = realwpXfix.get()) {
    const float yaw = transform().localEulerAngles().y;
    fix->transform().setLocalRotation(engine::math::euler(-yaw, 0.0f, 0.0f));
  }
}

void turretController::autoAim(float dt) {
  if (enemy && !enemy->compareTag("robot")) enemy.reset();  // captured or swapped meanwhile
  engine::Entity* target = enemy.get();
  if (!target) {
    isshooting = false;
    lastdir = turnedTowardBody(dt);
    return;
  }
  // A computer robot that has just chosen the player's robot fires after its difficulty's reaction
  // time, and turns toward it at the difficulty's rate.
  const BotTuning* tuning = gameConfigs::isPlayerRobot(target) ? gameConfigs::botTuningFor(robotRC.get()) : nullptr;
  if (target != aimedAt_) {
    aimedAt_ = target;
    reactionLeft_ = tuning ? tuning->reactionSeconds : 0.0f;
  } else if (reactionLeft_ > 0) {
    reactionLeft_ -= dt;
  }
  isshooting = reactionLeft_ <= 0;
  turnToward(target->transform().position() - transform().position(), dt,
             tuning ? tuning->aimTurnRate : kAimTurnRate);
}

bool turretController::aimStickInput(glm::vec3& direction, bool& fire) {
  const engine::ui::Joystick* stick = joystick.get();
  if (!stick) return false;
  const float h = stick->horizontal();
  const float v = stick->vertical();
  const float most = std::max(std::abs(h), std::abs(v));
  if (most <= kStickAim) return false;
  if (!camera_) camera_ = world().findWithTag("MainCamera");
  direction = stickToWorld(camera_.get(), h, v);
  fire = most > kStickFire;
  return true;
}

void turretController::stickAim(const glm::vec3& direction, bool fire, float dt) {
  // The player chose the way; the target the sphere holds no longer decides it.
  isshooting = fire;
  turnToward(direction, dt, kAimTurnRate);
}

void turretController::turnToward(glm::vec3 direction, float dt, float turnRate) {
  direction.y = 0;
  if (engine::math::isZero(direction)) return;  // straight above or below: no heading to turn to
  const glm::vec3 current = engine::math::forward(lastdir);
  const glm::vec3 turned = engine::math::rotateTowards(current, direction, turnRate * dt, 0.0f);
  lastdir = engine::math::lookRotation(turned, {0.0f, 1.0f, 0.0f});
}

glm::quat turretController::turnedTowardBody(float dt) const {
  const glm::quat body = robotRC ? robotRC->transform().rotation() : transform().rotation();
  return engine::math::rotateTowards(transform().rotation(), body, kReturnTurnRate * dt);
}

}  // namespace kestrune
