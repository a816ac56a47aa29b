/*
 * Walks the player through linking an address by switching step1, step2 and waittext on and off:
 * onEmail and onCode swap their panel for the wait text and send a request to regemail.php, and
 * the reply handlers bring a panel back or open a message. userEmail carries the address from the
 * first request to the second. Linking ends in markLinked, either directly or after the player
 * agrees to load another account.
 */
#include "online/reglogScript.h"

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/InputField.h"
#include "engine/util/Format.h"
#include "engine/util/Log.h"
#include "frontend/UIDialogMessage.h"
#include "online/mainnet.h"
#include "online/parseReplyInt.h"
#include "online/playerAccount.h"

namespace kestrune {
namespace {

constexpr int kLoaderScene = 0;
constexpr const char* kLinkedKey = "loged";

void setShown(const engine::Ref<engine::Entity>& object, bool shown) {
  if (object) object->setActive(shown);
}

std::string fieldText(const engine::Ref<engine::ui::InputField>& field) { return field ? field->text : std::string(); }

}  // namespace

void reglogScript::onFirstFrame() {
  // The presence of the key alone counts here, not its value; once linked, the button that opens
  // the dialog is removed.
  if (world().prefs().hasKey(kLinkedKey) && logregbutton) world().destroy(*logregbutton);
}

void reglogScript::show() {
  ShowProcess();
  setShown(step1, true);
  setShown(step2, false);
  setShown(waittext, false);
}

void reglogScript::onEmail() {
  const std::string address = fieldText(emailfield);
  // Returns before any panel is touched, so step 1 stays up when there is nothing to send or no
  // web client.
  if (address.empty() || !mainnet::ins) return;
  // Kept apart from the input field: the code request then names the address the first request was
  // made for, even if the field's text has changed since.
  userEmail = address;
  setShown(step1, false);
  setShown(waittext, true);
  mainnet::ins->Connect("regemail.php", {"myid", "sendemail"},
                        {std::to_string(playerAccount::storedId(world().prefs())), userEmail},
                        [this](const std::string& reply) { onEmailReply(reply); }, false, this);
}

void reglogScript::onEmailReply(const std::string& reply) {
  setShown(waittext, false);
  if (reply == "ok") {
    setShown(step2, true);
    ShowProcess();  // the code panel pops in anew
    return;
  }
  setShown(step1, true);
  showError(reply);
}

void reglogScript::onback() {
  userEmail.clear();
  if (emailfield) emailfield->setText("");
  setShown(waittext, false);
  setShown(step1, true);
  setShown(step2, false);
  ShowProcess();
}

void reglogScript::onCode() {
  const std::string code = fieldText(codefield);
  if (code.empty() || !mainnet::ins) return;
  setShown(step2, false);
  setShown(waittext, true);
  mainnet::ins->ConnectWithHeaders(
      "regemail.php", {"myid", "email", "emailcode"},
      {std::to_string(playerAccount::storedId(world().prefs())), userEmail, code},
      [this](const engine::net::HttpResponse& reply) { onCodeReply(reply); }, false, this);
}

void reglogScript::onCodeReply(const engine::net::HttpResponse& reply) {
  setShown(waittext, false);
  const std::vector<std::string> parts = engine::split(reply.body, '/');
  // "ok/57" splits into "ok" and "57" and gives account 57; "ok" alone, "ok/x" and an error text
  // all give a failed result, so one branch handles them.
  const engine::Result<int> accountId =
      parts[0] == "ok" && parts.size() > 1 ? parseReplyInt(parts[1]) : engine::fail("not an account number");
  if (!accountId) {
    // Also "ok" without an account number: a reply the player cannot act on except by trying
    // again, so it is shown like any other error instead of leaving an empty dialog.
    setShown(step2, true);
    showError(reply.body);
    return;
  }
  // The server named the account already stored here, so the id and secret stay as they are and
  // only the link flag is written.
  if (*accountId == playerAccount::storedId(world().prefs())) {
    // The box is answered later, so the callback holds a Ref and tests it: _Hide is skipped if the
    // dialog no longer exists.
    engine::Ref<reglogScript> self(this);
    UIDialogMessage::Show("Your game account is now connected with your email and all of your progress will be saved",
                          "ok", std::string("Done!"), std::nullopt,
                          [self](int) {
                            if (self) self->_Hide();
                          });
    // Runs without waiting for the box to be answered, so the link is recorded however long the
    // message stays open.
    markLinked();
    return;
  }
  offerAccountSwitch(*accountId, reply);
}

void reglogScript::offerAccountSwitch(int accountId, const engine::net::HttpResponse& reply) {
  // The reply is kept only while the question is open: its header holds the other account's
  // device secret, which is stored if and only if the player loads that account.
  auto kept = std::make_shared<engine::net::HttpResponse>(reply);
  engine::Ref<reglogScript> self(this);
  UIDialogMessage::Show(
      "Do you want to load the existing game account connected with this email? (The current progress will be lost)",
      "Load account,Cancel", std::string("Load account"), std::nullopt, [self, accountId, kept](int answer) {
        if (!self) return;
        // Answers count from 0 in the order of the button list, so 0 is "Load account"; with
        // another answer nothing is stored and the dialog just closes.
        if (answer == 0) {
          // The new id and secret must be in the preferences before the scene loads, since the
          // components of the next scene read the id from there.
          playerAccount::store(self->world().prefs(), accountId, *kept);
          self->markLinked();
          self->world().loadScene(kLoaderScene);
        }
        self->_Hide();
      });
}

void reglogScript::markLinked() {
  world().prefs().setInt(kLinkedKey, 1);
  if (logregbutton) world().destroy(*logregbutton);
}

void reglogScript::showError(const std::string& reply) {
  UIDialogMessage::Show(reply, "ok", std::string("Error"), std::nullopt, nullptr);
}

}  // namespace kestrune
