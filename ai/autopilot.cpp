#include "ai/autopilot.h"

#include <cmath>

#include "ai/newaimovment.h"
#include "ai/playerMovment.h"
#include "battle/gameConfigs.h"
#include "engine/core/Entity.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Joystick.h"
#include "engine/math/MathUtil.h"

namespace kestrune {

autopilot::StickState autopilot::stateOf(const engine::ui::Joystick& stick) { return {stick.value(), stick.pressed()}; }

namespace {

engine::ui::Joystick* stickTagged(engine::World& world, const char* tag) {
  engine::Entity* holder = world.findWithTag(tag);
  return holder ? holder->get<engine::ui::Joystick>() : nullptr;
}

}  // namespace

void autopilot::onFirstFrame() {
  moveStick = stickTagged(world(), "joystickMove");
}

void autopilot::onDisable() { releaseStick(); }

glm::vec3 autopilot::goal() const {
  const newaimovment* bot = planner.get();
  return bot ? bot->destenation : glm::vec3(0.0f);
}

glm::vec2 autopilot::stickFor(const engine::Entity* camera, const glm::vec3& worldMove) {
  const glm::vec2 wanted(worldMove.x, worldMove.z);
  if (engine::math::isZero(glm::vec3(wanted.x, 0.0f, wanted.y))) return glm::vec2(0.0f);
  // playerMovment turns (h, v) into h x right + v x forward; undo that map on the ground.
  const glm::vec3 right = playerMovment::stickToWorld(camera, 1, 0);
  const glm::vec3 forward = playerMovment::stickToWorld(camera, 0, 1);
  const float det = right.x * forward.z - forward.x * right.z;
  glm::vec2 stick = std::abs(det) < 1e-4f
                        ? wanted
                        : glm::vec2(wanted.x * forward.z - forward.x * wanted.y, right.x * wanted.y - wanted.x * right.z) /
                              det;
  const float length = glm::length(stick);
  if (length > 1.0f) stick /= length;
  return stick;
}

void autopilot::follow(engine::Entity* playerRobot) {
  if (robot.get() == playerRobot && (playerRobot == nullptr || planner)) return;
  robot = playerRobot;
  planner = playerRobot ? playerRobot->get<newaimovment>() : nullptr;
  scheduled_ = false;
  releaseStick();
  // The bot movement of a robot that has always been the player's never reached its first frame.
  if (newaimovment* bot = planner.get()) bot->fetchPartners();
}

bool autopilot::steeredAlone() const {
  const engine::ui::Joystick* stick = moveStick.get();
  const int64_t frame = world().time().frameCount();
  return stick && aloneFrame_ == frame && steeredFrame_ == frame && stateOf(*stick) == steered_;
}

void autopilot::onFrame() {
  // The stick reads what it was steered to the frame before: no key, pointer or other code moved it.
  if (const engine::ui::Joystick* stick = moveStick.get()) {
    const int64_t frame = world().time().frameCount();
    if (steeredFrame_ == frame - 1 && stateOf(*stick) == steered_) aloneFrame_ = frame;
  }
  gameConfigs* configs = gameConfigs::ins.get();
  follow(configs ? configs->playerBot.get() : nullptr);
  newaimovment* bot = planner.get();
  if (bot == nullptr || !configs->isStartingGame) {
    releaseStick();
    return;
  }
  // A robot that was a computer robot before keeps its own decision calls running.
  if (!bot->isStartedOnce) {
    const double now = world().time().time();
    if (!scheduled_) {
      scheduled_ = true;
      nextDecision_ = now + kFirstDecision;
      nextCheck_ = now + kFirstDecision;
    }
    if (now >= nextDecision_) {
      nextDecision_ += kDecisionPeriod;
      bot->myupdate();
    }
    if (now >= nextCheck_) {
      nextCheck_ += kCheckPeriod;
      bot->checkReached();
    }
  }
  if (!drivesSticks) return;
  steer();
}

void autopilot::steer() {
  engine::ui::Joystick* stick = moveStick.get();
  if (stick == nullptr) return;
  const glm::vec3 target = goal();
  if (engine::math::isZero(target)) {
    releaseStick();
    return;
  }
  glm::vec3 move = target - robot->transform().position();
  move.y = 0.0f;
  const playerMovment* driver = robot->get<playerMovment>();
  const glm::vec2 value = stickFor(driver ? driver->m_Cam.get() : nullptr, move);
  if (engine::math::isZero(glm::vec3(value, 0.0f))) {
    releaseStick();
  } else {
    pressStick(value);
  }
}

void autopilot::pressStick(glm::vec2 value) {
  engine::ui::Joystick* stick = moveStick.get();
  stick->press(value);
  // A press deflects by the clamped value whatever else feeds the stick (see Joystick::refresh).
  steered_ = {stick->clamped(value), true};
  steeredFrame_ = world().time().frameCount();
}

void autopilot::releaseStick() {
  if (!drivesSticks) return;
  engine::ui::Joystick* stick = moveStick.get();
  if (stick == nullptr) return;
  stick->release();
  steered_ = {};  // what a release leaves when no key or gamepad deflects the stick
  steeredFrame_ = world().time().frameCount();
}

}  // namespace kestrune
