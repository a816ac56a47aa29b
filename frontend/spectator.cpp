/*
 * Moves the camera among the robots still standing while watching_ is set. start picks the robot
 * that felled the player, or else the one nearest to where the camera looks. From then on onFrame
 * replaces a target that is gone, pages with Tab or a sideways stick, and stops on the back key or
 * when at most one robot is left. Changes of target go through follow, which keeps target_, the
 * camera and the label in step.
 */
#include "frontend/spectator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "battle/eliminationLog.h"
#include "battle/playerName.h"
#include "battle/robotController.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Text.h"
#include "presentation/flowplayer.h"

namespace kestrune {
namespace {

constexpr float kStickSwitch = 0.6f;   // deflection that switches to the next robot
constexpr float kStickRelease = 0.3f;  // back under this before the next switch

std::vector<engine::Entity*> standingRobots(engine::World& world) { return world.findAllWithTag("robot"); }

}  // namespace

void spectator::start() {
  watching_ = true;
  stickHeld_ = true;  // the press that chose "Watch" may still hold a stick
  engine::Entity* robot = nullptr;
  if (eliminationLog* log = eliminationLog::ins.get()) {
    if (const Elimination* fall = log->of(playerName(world().prefs()))) robot = fall->killerRobot.get();
  }
  // The killer may have fallen since and be waiting for removal; it is then passed over like one
  // that is gone.
  if (robot && robot->destroyPending()) robot = nullptr;
  if (!robot) {
    const flowplayer* follower = camera.get();
    // Taking the offset off the camera's position gives the spot it was following, so the view
    // jumps as little as possible.
    const glm::vec3 spot = follower ? follower->transform().position() - follower->offset : glm::vec3(0.0f);
    robot = nearestTo(spot);
  }
  follow(robot);
  if (labelRoot) labelRoot->setActive(true);
}

void spectator::stop() {
  // A repeated call does nothing, so onStop runs once for each watch.
  if (!watching_) return;
  watching_ = false;
  if (labelRoot) labelRoot->setActive(false);
  if (onStop) onStop();
}

void spectator::next(int direction) {
  const std::vector<engine::Entity*> robots = standingRobots(world());
  if (robots.empty()) return;
  const auto at = std::find(robots.begin(), robots.end(), target_.get());
  const int count = static_cast<int>(robots.size());
  // If the target has left the list, forward starts from -1 and lands on the first robot, while
  // back starts from 0 and lands on the last.
  const int from = at == robots.end() ? (direction > 0 ? -1 : 0) : static_cast<int>(at - robots.begin());
  // The remainder can be negative in C++, hence the added count: with 4 robots, back from 0 gives
  // (-1 + 4) % 4 = 3.
  follow(robots[static_cast<size_t>(((from + direction) % count + count) % count)]);
}

engine::Entity* spectator::nearestTo(glm::vec3 spot) const {
  engine::Entity* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  for (engine::Entity* robot : standingRobots(world())) {
    const glm::vec3 d = robot->transform().position() - spot;
    // Height is left out, and the squared distance is enough for comparing.
    const float distance = d.x * d.x + d.z * d.z;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = robot;
    }
  }
  return best;
}

// A null robot is allowed: the camera then has no player to follow and the label names the arena.
void spectator::follow(engine::Entity* robot) {
  target_ = robot;
  if (flowplayer* follower = camera.get()) follower->player = robot;
  if (!label) return;
  const robotController* rc = robot ? robot->get<robotController>() : nullptr;
  const std::string name = rc ? std::string(shownRobotName(rc->robotName)) : std::string("the arena");
  label->text = "Watching " + name;
}

void spectator::onFrame() {
  if (!watching_) return;
  const engine::Input& input = world().input();
  // Only the winner left: the match is over.
  if (input.backPressed() || world().countWithTag("robot") <= 1) {
    stop();
    return;
  }
  if (!target_ || target_->destroyPending()) {
    const flowplayer* follower = camera.get();
    follow(nearestTo(follower ? follower->transform().position() - follower->offset : glm::vec3(0.0f)));
  }
  if (input.keyPressed(engine::Key::tab)) next(1);
  // The on-screen sticks, which also follow the move keys and a gamepad's sticks: whichever is
  // pushed further sideways.
  float x = 0.0f;
  for (const char* tag : {engine::ui::EventSystem::kMoveJoystickTag, engine::ui::EventSystem::kAimJoystickTag}) {
    const engine::Entity* area = world().findWithTag(tag);
    const engine::ui::Joystick* stick = area ? area->get<engine::ui::Joystick>() : nullptr;
    if (stick && std::abs(stick->value().x) > std::abs(x)) x = stick->value().x;
  }
  // One push gives one switch: at 0.7 the target changes once, easing to 0.5 does nothing, and
  // only below 0.3 can the next push count.
  if (stickHeld_) {
    if (std::abs(x) < kStickRelease) stickHeld_ = false;
  } else if (std::abs(x) > kStickSwitch) {
    stickHeld_ = true;
    next(x > 0 ? 1 : -1);
  }
}

}  // namespace kestrune
