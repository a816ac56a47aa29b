/*
 * Sends the typed name to setname.php and acts on the answer: onSetName hides the input panel
 * behind the wait text, then onReply either stores and displays the name or brings the panel back
 * with the error. The preference and the text on screen both take the name from the reply, not the
 * typed one, so a name changed by the server shows as changed.
 */
#include "online/setnameScript.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/InputField.h"
#include "engine/util/Format.h"
#include "frontend/UIDialogMessage.h"
#include "online/mainnet.h"
#include "online/playerAccount.h"

namespace kestrune {
namespace {

void setShown(const engine::Ref<engine::Entity>& object, bool shown) {
  if (object) object->setActive(shown);
}

}  // namespace

void setnameScript::Show() {
  setShown(waittext, false);
  setShown(setnameui, true);
  ShowProcess();
}

void setnameScript::onSetName() {
  const std::string name = usernameInput ? usernameInput->text : std::string();
  // Without a name or a web client the method ends here, with the input panel still open.
  if (name.empty() || !mainnet::ins) return;
  setShown(waittext, true);
  setShown(setnameui, false);
  mainnet::ins->Connect("setname.php", {"myid", "username"},
                        {std::to_string(playerAccount::storedId(world().prefs())), name},
                        [this](const std::string& reply) { onReply(reply); }, false, this);
}

void setnameScript::onReply(const std::string& reply) {
  // "ok/Robo" gives the name "Robo"; a reply whose first part is not "ok" goes whole into the
  // error box, slashes included.
  const std::vector<std::string> parts = engine::split(reply, '/');
  if (parts[0] == "ok") {
    // "ok" alone carries no name; it is stored and shown as the empty name it is.
    const std::string accepted = parts.size() > 1 ? parts[1] : std::string();
    world().prefs().setString("username", accepted);
    if (usernameText) usernameText->text = accepted;
    engine::Ref<setnameScript> self(this);
    // The wait text stays on until the dialog has closed; Show clears it next time.
    UIDialogMessage::Show("Your username has been set", "ok", std::string("Done!"), std::nullopt, [self](int) {
      if (self) self->_Hide();
    });
    return;
  }
  setShown(waittext, false);
  setShown(setnameui, true);
  UIDialogMessage::Show(reply, "ok", std::string("Error"), std::nullopt, nullptr);
}

}  // namespace kestrune
