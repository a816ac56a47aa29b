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
  battle.replaySlot = !settings.replayDir.empty();
  battle.replayDir = settings.replayDir;
  battle.pruneReplays = settings.pruneReplays;
  registerBattleScene(world, battle);
}

}  // namespace kestrune::content
