/*
 * Runs one battle without a window and reduces its final state to a summary that can be printed on
 * one line. The options shape a setup, the scene is built from it, and a loop steps the world with
 * the caller's hooks around each step. Summarizing only reads the world, so it has to happen while
 * that world still exists, after the last step. The recorder and the match rules are reached
 * through static handles that may be empty, so each use checks them first.
 */
#include "content/BattleRun.h"

#include <algorithm>

#include "ai/autopilot.h"
#include "battle/gameConfigs.h"
#include "battle/jumpingScript.h"
#include "battle/robotController.h"
#include "content/GameReplayRecorder.h"
#include "content/SupplyContent.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/Text.h"
#include "engine/util/Format.h"
#include "frontend/UIDialogBattleResult.h"

namespace kestrune::content {

BattleSummary runBattle(const BattleRunOptions& options) {
  engine::World world({.seed = options.seed, .prefsFile = options.prefsFile});
  // Preferences set here must precede the build, which reads the stored difficulty from them when
  // the setup names none.
  if (options.beforeLoad) options.beforeLoad(world);
  // A local copy, since recording changes it below; the caller's setup stays as it was.
  BattleSetup setup = options.setup ? *options.setup : battleSetup();
  if (!options.recordDir.empty()) {
    // The scene build adds a recorder only when this is set, and registering copies the setup, so
    // these changes have to come before it.
    setup.replaySlot = true;
    setup.replayDir = options.recordDir;
    setup.pruneReplays = false;
  }
  registerBattleScene(world, setup);
  world.loadSceneNow(kBattleSceneIndex);
  // A headless battle has no web client by design: the match report would only warn, match after
  // match, that there is none to send it with.
  if (UIDialogBattleResult* results = world.findObjectOfType<UIDialogBattleResult>(true)) results->sendMatchReport = nullptr;
  // It follows whichever robot is the player's, so it lives on an object of its own.
  if (options.autopilot) world.createEntity("autopilot").add<autopilot>();
  // Frames count from 1; with a count of 0 or less nothing is stepped and the summary shows the
  // freshly built scene.
  for (int frame = 1; frame <= options.frames; ++frame) {
    const float seconds = options.beforeFrame ? options.beforeFrame(world, frame) : kFrameSeconds;
    world.step(seconds);
    // Before the start button below: the recorder keeps the press for the frame it takes effect.
    if (gameReplayRecorder* recorder = gameReplayRecorder::active.get()) recorder->afterStep(seconds);
    // The press follows the first step, so frame 1 runs without it and frame 2 is the first to run
    // with it.
    if (frame == 1 && options.pressStart) {
      if (jumpingScript* drop = world.findObjectOfType<jumpingScript>()) drop->setGameStarted(true);
    }
    if (options.afterFrame) options.afterFrame(world, frame);
    if (options.stopAfterFrame && options.stopAfterFrame(world, frame)) break;
  }
  // Reached after an early stop as well as after the last frame.
  if (gameReplayRecorder* recorder = gameReplayRecorder::active.get()) recorder->finish();
  return summarize(world, options.seed);
}

BattleSummary summarize(engine::World& world, uint64_t seed) {
  BattleSummary summary;
  const std::vector<engine::Entity*> robots = world.findAllWithTag("robot");
  summary.robotsInPlay = int(robots.size());
  for (engine::Entity* robot : robots) {
    // A tagged robot without this component still counts as in play but adds no levels.
    if (const robotController* rc = robot->get<robotController>()) {
      summary.maxLevel = std::max(summary.maxLevel, rc->curLevel);
      summary.totalLevels += rc->curLevel;
    }
  }
  const SupplySummary supplies = supplySummary(world);
  summary.itemsLeft = supplies.itemsLeft;
  summary.idleRobots = supplies.idleRobots;
  summary.captures = gameConfigs::ins ? gameConfigs::ins->captures : 0;
  summary.massCollected = supplies.massCollected;
  if (engine::Entity* safe = world.findWithTag("safezone")) {
    if (const engine::SphereCollider* volume = safe->get<engine::SphereCollider>()) {
      // The largest axis decides, sign ignored: radius 1 at scale 150 gives 150. Without a tagged
      // zone the radius stays 0.
      const glm::vec3 scale = glm::abs(safe->transform().lossyScale());
      summary.zoneRadius = volume->radius() * std::max({scale.x, scale.y, scale.z});
    }
  }
  if (gameConfigs* configs = gameConfigs::ins.get()) {
    summary.destroyed = int(configs->endTable.size());
    summary.matchStarted = configs->isGameStarted;
    if (!configs->uiInGameTable.empty() && configs->uiInGameTable.front()) {
      summary.topOfBoard = configs->uiInGameTable.front()->text;
    }
    if (configs->playerBot) {
      if (const robotController* rc = configs->playerBot->get<robotController>()) summary.playerRobotName = rc->robotName;
    }
  }
  // Taken from the clock, not the options, so a run that stopped early doesn't report the
  // requested count.
  summary.frames = world.time().frameCount();
  summary.simulatedSeconds = world.time().time();
  summary.seed = seed;
  return summary;
}

// The zone is rounded to two decimals, so 149.876 becomes 14988 and prints as 149.88. Levels read
// highest/total: robots at 2 and 3 give 3/5.
std::string formatSummary(const BattleSummary& summary) {
  return "robots=" + std::to_string(summary.robotsInPlay) + " destroyed=" + std::to_string(summary.destroyed) +
         " zone=" + engine::formatNumber(engine::roundHalfEven(summary.zoneRadius * 100) / 100.0) +
         " items=" + std::to_string(summary.itemsLeft) + " idle=" + std::to_string(summary.idleRobots) +
         " captures=" + std::to_string(summary.captures) +
         " mass=" + std::to_string(summary.massCollected) + " levels=" + std::to_string(summary.maxLevel) + "/" +
         std::to_string(summary.totalLevels) + " started=" + (summary.matchStarted ? "1" : "0") + " top=\"" +
         summary.topOfBoard + "\"" + " frames=" + std::to_string(summary.frames) +
         " seconds=" + engine::formatNumber(summary.simulatedSeconds) + " seed=" + std::to_string(summary.seed);
}

}  // namespace kestrune::content
