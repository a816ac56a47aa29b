/*
 * Requests the profile of the stored id once, at the first frame, and spreads the slash-separated
 * reply over six texts from left to right. Each text is set as soon as its part has been checked,
 * so stopping early keeps what is already filled in.
 */
#include "online/userInfoScript.h"

#include <optional>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "engine/util/Format.h"
#include "engine/util/Log.h"
#include "online/mainnet.h"
#include "online/parseReplyInt.h"
#include "online/playerAccount.h"

namespace kestrune {
namespace {

void show(const engine::Ref<engine::ui::Text>& text, const std::string& value) {
  if (text) text->text = value;
}

}  // namespace

void userInfoScript::onFirstFrame() {
  // Ids are positive; anything else is no id, and the server would only refuse it.
  const int id = playerAccount::storedId(world().prefs());
  if (id <= 0) return;
  if (!mainnet::ins) {
    engine::log::warn("userInfoScript: no web client, the profile is not loaded");
    return;
  }
  mainnet::ins->Connect("getinfo.php", {"myid"}, {std::to_string(id)},
                        [this](const std::string& reply) { showProfile(reply); }, false, this);
}

void userInfoScript::showProfile(const std::string& reply) {
  const std::vector<std::string> parts = engine::split(reply, '/');
  // Gives null past the end instead of indexing there, so a part can be fetched and tested in one
  // step.
  const auto part = [&parts](size_t index) -> const std::string* {
    return index < parts.size() ? &parts[index] : nullptr;
  };
  const std::string* value = part(0);
  if (!value) return;
  show(username, *value);

  if (!(value = part(1))) return;
  const engine::Result<int> experience = parseReplyInt(*value);
  if (!experience) return;  // the rest of a malformed reply is not shown either
  // Written from the parsed number rather than the raw part, so "+40" shows as 40.
  show(userxp, std::to_string(*experience));

  // Follows the order of the reply: part 2 goes to wins and part 5 to gamesPlayed, so reordering
  // this array would put figures under the wrong headings.
  const engine::Ref<engine::ui::Text>* rest[] = {&wins, &kills, &damage, &gamesPlayed};
  for (size_t i = 0; i < 4; ++i) {
    if (!(value = part(2 + i))) return;
    show(*rest[i], *value);
  }
}

}  // namespace kestrune
