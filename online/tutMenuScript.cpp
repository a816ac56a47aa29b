/*
 * Chooses a course at the first frame from the "tut" preference and the stored id. Without the
 * tutorial, greetAfterRules leads through greet and gotolevel to the battle scene. With the
 * tutorial but no id, makeid sends a request and onMadeId stores the account and loads the menu
 * scene, where the next first frame finds both set and destroys the object.
 */
#include "online/tutMenuScript.h"

#include <optional>
#include <string>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "engine/prefs/Prefs.h"
#include "engine/util/Log.h"
#include "frontend/UIDialogMessage.h"
#include "frontend/levelLoader.h"
#include "online/mainnet.h"
#include "online/parseReplyInt.h"
#include "online/playerAccount.h"

namespace kestrune {
namespace {

constexpr int kMenuScene = 1;
constexpr int kBattleScene = 2;
constexpr double kGotoLevelDelay = 1;  // seconds between the greeting's answer and the load

}  // namespace

void tutMenuScript::onFirstFrame() {
  engine::Prefs& prefs = world().prefs();
  if (prefs.getInt("tut", 0) != 0) {
    if (playerAccount::storedId(prefs) != 0) {
      world().destroy(entity());
      return;
    }
    makeid();
    return;
  }
  startRoutine(greetAfterRules());
}

engine::Routine tutMenuScript::greetAfterRules() {
  while (rulesPanel && rulesPanel->activeInHierarchy()) co_await engine::nextFrame();
  greet();
}

void tutMenuScript::greet() {
  // Whatever closes the box, the tutorial follows; the menu may be gone by then.
  engine::Ref<tutMenuScript> self(this);
  UIDialogMessage::Show(
      "Welcome to Kestrune, this is a battle royale game, so stay away from the red zone and be the last robot alive!",
      "start tutorial", std::string("Tutorial"), std::nullopt,
      [self](int) {
        if (self) self->startRoutine(self->gotolevel());
      },
      false);
}

engine::Routine tutMenuScript::gotolevel() {
  co_await engine::seconds(kGotoLevelDelay);
  // The loader is looked up after the wait, not before it, so the one present at that moment is
  // used; without one, no scene is loaded.
  if (levelLoader::ins) levelLoader::ins->loadscene(kBattleScene);
}

void tutMenuScript::makeid() {
  engine::log::line("make id");
  if (!mainnet::ins) {
    engine::log::warn("tutMenuScript: no web client, no player id is requested");
    return;
  }
  mainnet::ins->ConnectWithHeaders(
      "makeid.php", {"doid"}, {"1"}, [this](const engine::net::HttpResponse& reply) { onMadeId(reply); }, false, this);
}

void tutMenuScript::onMadeId(const engine::net::HttpResponse& reply) {
  // Three outcomes follow: text that is no number is only logged, a number such as 0 or -1 opens
  // the error box, and a positive one becomes the account.
  const engine::Result<int> id = parseReplyInt(reply.body);
  if (!id) {  // nothing is stored and nothing is shown: the player may try again
    engine::log::warn("makeid: the server's reply is no player id: " + id.error());
    return;
  }
  if (*id <= 0) {
    UIDialogMessage::Show("There is a problem on creating new user, please report this to developer", "ok",
                          std::string("Error"), std::nullopt, nullptr, false);
    return;
  }
  engine::log::line("madeid : " + std::to_string(*id));
  // Must come before the load: the menu's next first frame looks for this id and would request
  // another one if it were not there.
  playerAccount::store(world().prefs(), *id, reply);
  world().loadScene(kMenuScene);
}

}  // namespace kestrune
