#include "content/BattleScene.h"

#include <nlohmann/json.hpp>

#include "ai/autopilot.h"
#include "battle/gameConfigs.h"
#include "battle/roboholder.h"
#include "battle/robotController.h"
#include "content/ArenaContent.h"
#include "content/CombatContent.h"
#include "content/DifficultyContent.h"
#include "content/EmbeddedData.h"
#include "content/JsonRead.h"
#include "content/GameReplayRecorder.h"
#include "content/Looks.h"
#include "content/PlayerControls.h"
#include "content/RobotTemplates.h"
#include "content/SupplyContent.h"
#include "content/TutorialContent.h"
#include "content/UiBuilders.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/util/Log.h"
#include "engine/util/Random.h"
#include "presentation/flowplayer.h"
#include "presentation/uihelperScript.h"

namespace kestrune::content {

namespace {

gameConfigs& buildMatchRules(engine::World& world, engine::Entity& canvas) {
  gameConfigs& configs = world.createEntity("gameConfigs").add<gameConfigs>();
  engine::Entity& board = canvas.createChild("board");
  for (int row = 0; row < 3; ++row) configs.uiInGameTable.emplace_back(addText(board, "row" + std::to_string(row), ""));
  // The player's row sits in an object of its own, which the board hides while the player is on it.
  engine::Entity& playerRow = canvas.createChild("playerRow");
  configs.playerTable = addText(playerRow, "text", "");
  configs.playerRowColour = theme().colour("hudPlayerRow");
  return configs;
}

void buildHud(engine::World& world, engine::Entity& canvas) {
  engine::Entity& hud = world.createEntity("hud");
  hud.setTag("uihelper");
  uihelperScript& helper = hud.add<uihelperScript>();
  helper.timer = addText(canvas, "timer", "");
  helper.playerCount = addText(canvas, "playerCount", "");
  helper.kills = addText(canvas, "kills", "0");
  helper.ammo = addText(canvas, "ammo", "");
  helper.health = canvas.createChild("health").add<engine::ui::Image>();
  helper.shild = canvas.createChild("shild").add<engine::ui::Image>();
}

void buildBattle(engine::World& world, const BattleSetup& setup) {
  const BattleStart start = battleStart(world);  // before anything below draws from the random source
  engine::Entity& canvasObject = world.createEntity("canvas");
  canvasObject.add<engine::ui::Canvas>().fitScreen = true;  // corner elements stay in their corners at 4:3
  canvasObject.add<engine::ui::CanvasGroup>();  // the HUD's opacity, which the tutorial turns to 0
  buildMatchRules(world, canvasObject).bots = botTuning(setup.difficulty.value_or(storedDifficulty(world.prefs())));

  roboholder& holder = world.createEntity("roboholder").add<roboholder>();
  holder.allrobots = supplyRobotTemplates();  // the battle's catalogue only stocks the capture points

  engine::Entity& camera = world.createEntity("camera");
  camera.setTag("MainCamera");
  camera.transform().setEulerAngles(setup.cameraEuler);
  camera.add<flowplayer>().offset = setup.cameraOffset;

  buildHud(world, canvasObject);
  addCombatToScene(world);  // the pool with bullets and effects, the damage number
  buildBattleDialogs(world);  // the message box and the match result dialog
  buildArena(world, setup, setup.zone);  // also the whole layer matrix, bullets' layer included
  addSupplies(world);  // after the arena: it places on the mesh the arena bakes
  addBattleLooks(world);  // it dresses what the steps before placed
  addPlayerControls(world);  // pause, settings, counters, watching: after the HUD and dialogs
  if (setup.tutorial) addTutorial(world);  // it switches off parts of all the above
  if (setup.replaySlot) {
    addGameReplayRecorder(world, setup, start);
    addResultReplayButtons(world);
  }
  // It follows whichever robot is the player's, so it lives on an object of its own.
  if (setup.autopilot) world.createEntity("autopilot").add<autopilot>();
}

}  // namespace

BattleSetup battleSetup() {
  return valueOrReport(readEmbeddedJson<BattleSetup>("battle.json", [](const nlohmann::json& j) {
    BattleSetup setup;
    setup.playerRobot = j.at("playerRobot").get<std::string>();
    setup.computerRobots = j.at("computerRobots").get<int>();
    setup.arenaMin = j.at("arenaMin").get<float>();
    setup.arenaMax = j.at("arenaMax").get<float>();
    setup.cameraOffset = readVec3(j.at("cameraOffset"));
    setup.cameraEuler = readVec3(j.at("cameraEuler"));
    setup.zone = arenaData().zone;
    return setup;
  }), "battle.json");
}

void registerBattleScene(engine::World& world) { registerBattleScene(world, battleSetup()); }

void registerBattleScene(engine::World& world, const BattleSetup& setup) {
  world.registerScene({kBattleSceneIndex, "battle", [setup](engine::SceneBuild& build) {
                         build.step([setup](engine::World& w) { buildBattle(w, setup); });
                       }});
}

}  // namespace kestrune::content
