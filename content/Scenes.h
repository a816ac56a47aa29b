#pragma once
// The game's three scenes by build index: 0 the loader, 1 the main menu, 2 the battle.
//
// At process start the app registers them and loads scene 0 at once; from there the loader
// carries the game into the menu.
//
//   content::registerScenes(world, settings);
//   world.loadSceneNow(content::kLoaderSceneIndex);
#include <filesystem>
#include <optional>
#include <string>

#include "content/BattleScene.h"
#include "engine/core/fwd.h"

namespace kestrune::content {

// Settings the scenes take from the command line or the configuration of the build.
struct SceneSettings {
  std::string serverUrl;     // base URL of the game server; empty: the loader makes no web client
  std::string googleGameID;  // advertising game id (belongs to the game's advertising account)
  std::string appleGameID;   // game id for the other mobile platform; not read
  int gameVersion = 1;       // this build's version; the server announcing a newer one shows the update prompt
  // The store's web site: store links ("market://...") open there where the system has no
  // program for the store's own scheme, as on a desktop.
  std::string storeWebBase = "https://store.kestrune.example/";
  std::optional<BattleSetup> battle;  // none: the battle's own tuning (tests give a small match)
  std::filesystem::path replayDir;    // where the game keeps its replays; empty: none are kept
  bool pruneReplays = true;           // keep the newest only (see BattleSetup::pruneReplays)
  bool autopilot = false;    // the battle adds the autopilot for the player's robot (headless runs)
};

void registerScenes(engine::World& world, const SceneSettings& settings = {});

}  // namespace kestrune::content
