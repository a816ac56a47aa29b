#include "content/BattleRun.h"

#include "battle/gameConfigs.h"
#include "battle/robotController.h"
#include "content/BattleScene.h"
#include "engine/core/World.h"
#include "engine/util/Format.h"

namespace kestrune::content {

BattleSummary runBattle(const BattleRunOptions& options) {
  engine::World world({.seed = options.seed, .prefsFile = options.prefsFile});
  registerBattleScene(world);
  world.loadSceneNow(kBattleSceneIndex);
  for (int frame = 1; frame <= options.frames; ++frame) {
    world.step(kFrameSeconds);
    // The start button does no more than raise the flag; the countdown comes with the drop-in.
    if (frame == 1 && options.pressStart && gameConfigs::ins) gameConfigs::ins->isStartingGame = true;
  }

  BattleSummary summary;
  summary.robotsInPlay = int(world.findAllWithTag("robot").size());
  if (gameConfigs::ins && !gameConfigs::ins->uiInGameTable.empty() && gameConfigs::ins->uiInGameTable.front()) {
    summary.topOfBoard = gameConfigs::ins->uiInGameTable.front()->text;
  }
  if (gameConfigs::ins && gameConfigs::ins->playerBot) {
    if (const robotController* rc = gameConfigs::ins->playerBot->get<robotController>()) summary.playerRobotName = rc->robotName;
  }
  summary.frames = world.time().frameCount();
  summary.simulatedSeconds = world.time().time();
  summary.seed = options.seed;
  return summary;
}

std::string formatSummary(const BattleSummary& summary) {
  return "robots=" + std::to_string(summary.robotsInPlay) + " top=\"" + summary.topOfBoard + "\"" +
         " frames=" + std::to_string(summary.frames) + " seconds=" + engine::formatNumber(summary.simulatedSeconds) +
         " seed=" + std::to_string(summary.seed);
}

}  // namespace kestrune::content
