/*
 * The first frame creates the robots, the player's before the computer ones, and hands each to its
 * controller as player or ai. After that onFrame idles until setGameStarted raises the shared flag
 * in gameConfigs. It then watches for the player's first move to retire the hint, and runs the
 * countdown that ends by raising isGameStarted and fading the panel.
 */
#include "battle/jumpingScript.h"

#include <cmath>
#include <string>

#include "battle/gameConfigs.h"
#include "battle/robotController.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Text.h"
#include "engine/util/Random.h"
#include "presentation/Tweens.h"

namespace kestrune {

namespace {
constexpr float kMoveThreshold = 0.1f;  // joystick deflection that counts as a move

// A template without a robotController is left in the state it was built with.
void switchTo(engine::Entity& robot, robotState state) {
  if (robotController* rc = robot.get<robotController>()) rc->setRobotState(state);
}
}  // namespace

glm::vec3 jumpingScript::pickNearest(float x, float y) const {
  // Used when no mesh point is found: robots then appear at x 100, z 100.
  glm::vec3 result(100.0f, hightOfSpawn, 100.0f);
  if (const engine::NavigationSystem* nav = world().system<engine::NavigationSystem>()) {
    if (const auto point = nav->nearestPoint({x, kQueryHeight, y}, kNearestDistance)) {
      result.x = point->x;
      result.z = point->z;
    }
  }
  // Only x and z come from the mesh; its height is dropped, so robots start at the same world y on
  // high and low ground.
  result.y = hightOfSpawn;
  return result;
}

void jumpingScript::onFirstFrame() {
  engine::World& w = world();
  engine::Random& random = w.random();
  const int a = random.range(0, kArenaDraw);
  const int b = random.range(0, kArenaDraw);
  droppos = pickNearest(float(a), float(b));
  // An empty pool or a pick outside it is invalid content: no robot is created from it.
  if (playerfirstBot >= 0 && size_t(playerfirstBot) < firstRobots.size() && firstRobots[size_t(playerfirstBot)]) {
    switchTo(w.spawn(*firstRobots[size_t(playerfirstBot)], droppos), robotState::player);
  }
  // The draw below needs at least one template to index.
  if (firstRobots.empty()) return;
  for (int i = 0; i < enemySpawnNumber; ++i) {
    const int x = random.range(0, kArenaDraw);
    const int y = random.range(0, kArenaDraw);
    const glm::vec3 point = pickNearest(float(x), float(y));
    const engine::Template* tmpl = firstRobots[size_t(random.range(0, int(firstRobots.size())))];
    // A null entry uses up its turn, so fewer computer robots appear than enemySpawnNumber.
    if (tmpl) switchTo(w.spawn(*tmpl, point), robotState::ai);
  }
}

void jumpingScript::setGameStarted(bool started) {
  // Passing false pauses the countdown: timeToStart keeps its value until the flag is raised
  // again.
  if (gameConfigs::ins) gameConfigs::ins->isStartingGame = started;
}

void jumpingScript::onFrame() {
  if (!gameConfigs::ins || !gameConfigs::ins->isStartingGame) return;
  if (!isPlayerMoved && joystick &&
      (std::abs(joystick->horizontal()) > kMoveThreshold || std::abs(joystick->vertical()) > kMoveThreshold)) {
    // Set at the first deflection so that the hint routine is started once.
    isPlayerMoved = true;
    startRoutine(hideHintLater());
  }
  // The hint speaks to a player driving a robot: once theirs has fallen it only covers the match.
  if (tutui && gameConfigs::ins->standingAtPlayerFall >= 0) tutui->setActive(false);
  // The hint steps above come before this return because they must go on working after the match
  // has begun.
  if (itsdone) return;
  timeToStart -= world().time().delta();
  // Cut toward zero: 4.97 shows 4 and -0.01 shows 0.
  if (timerText) timerText->text = "Battle starting in : " + std::to_string(int(timeToStart));
  if (timeToStart > 0) return;
  itsdone = true;
  if (gameui) gameui->alpha = 1;
  if (startui) startui->setActive(false);
  gameConfigs::ins->isGameStarted = true;
  hideme();
}

// Both tweens run together: the panel grows by 30% while it fades to nothing.
void jumpingScript::hideme() {
  Tweens& tweens = Tweens::of(world());
  tweens.scale(entity(), kFadeSeconds, glm::vec3(1.0f), glm::vec3(1.3f)).setEasing(TweenEasing::easeOut);
  tweens.alpha(entity(), kFadeSeconds, 1, 0).setEasing(TweenEasing::easeOut);
}

engine::Routine jumpingScript::hideHintLater() {
  co_await engine::seconds(kHintSeconds);
  if (tutui) tutui->setActive(false);
}

}  // namespace kestrune
