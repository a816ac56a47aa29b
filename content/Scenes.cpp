#include "content/Scenes.h"

#include "content/BattleScene.h"
#include "content/LoaderScene.h"
#include "content/MenuScene.h"

namespace kestrune::content {

void registerScenes(engine::World& world, const SceneSettings& settings) {
  registerLoaderScene(world, settings);
  registerMenuScene(world, settings);
  BattleSetup battle = settings.battle ? *settings.battle : battleSetup();
  battle.tutorial = true;
  battle.autopilot = settings.autopilot;
  // Every match of the game is recorded: the result dialog plays it again, and with a replay
  // directory it is kept there too.
  battle.replaySlot = true;
  battle.recordsReplay = true;
  battle.replayDir = settings.replayDir;
  battle.pruneReplays = settings.pruneReplays;
  registerBattleScene(world, battle);
}

}  // namespace kestrune::content
