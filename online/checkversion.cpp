/*
 * Sends one request on the first frame and decides in its callback; without a client or a readable
 * number the prompt is left alone.
 */
#include "online/checkversion.h"

#include <optional>

#include "engine/core/Entity.h"
#include "frontend/storeLink.h"
#include "engine/util/Log.h"
#include "online/mainnet.h"
#include "online/parseReplyInt.h"

namespace kestrune {

void checkversion::onFirstFrame() {
  if (!mainnet::ins) {
    engine::log::warn("checkversion: no web client, the version is not checked");
    return;
  }
  // Passing this as the owner drops the reply if the component is destroyed first, so the captured
  // pointer stays valid.
  mainnet::ins->Connect(
      "getversion.php", {}, {},
      [this](const std::string& reply) {
        const engine::Result<int> newest = parseReplyInt(reply);
        if (!newest) {  // no prompt: an update that cannot be told is not pressed on the player
          engine::log::warn("getversion: " + newest.error());
          return;
        }
        // With 5 announced, build 4 gets the prompt; 5 and 6 do not.
        if (gameversion < *newest && activeupdate) activeupdate->setActive(true);
      },
      false, this);
}

void checkversion::onButtonUpdate() { openStoreLink(marketurl, storeWebBase); }

}  // namespace kestrune
