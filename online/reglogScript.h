#pragma once
// The e-mail link dialog. Step 1 sends an address, the server mails a confirmation code, step 2
// sends the code back. The server answers with the account that owns the address: this one (the
// account is now linked) or another one, which the player may load on this device instead.
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/net/fwd.h"
#include "engine/ui/fwd.h"
#include "frontend/UIDialogBase.h"

namespace kestrune {

class reglogScript : public UIDialogBase {
 public:
  engine::Ref<engine::Entity> waittext;            // shown while a request is out
  engine::Ref<engine::Entity> step1;               // the address entry panel
  engine::Ref<engine::ui::InputField> emailfield;  // the address entered
  engine::Ref<engine::Entity> step2;               // the code entry panel
  engine::Ref<engine::ui::InputField> codefield;   // the confirmation code entered
  std::string userEmail;                           // the address sent in step 1, reused in step 2
  engine::Ref<engine::Entity> logregbutton;        // the button that opens this dialog

  void onFirstFrame() override;

  // Bound to buttons of the dialog and of the menu.
  void show();
  void onEmail();
  void onback();
  void onCode();

 private:
  void onEmailReply(const std::string& reply);
  void onCodeReply(const engine::net::HttpResponse& reply);
  // Asks whether to load the account that owns the address; `reply` carries its device secret.
  void offerAccountSwitch(int accountId, const engine::net::HttpResponse& reply);
  void markLinked();
  void showError(const std::string& reply);
};

}  // namespace kestrune
