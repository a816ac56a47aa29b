#pragma once
// The username dialog: sends the name entered and shows the one the server accepted.
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/ui/fwd.h"
#include "frontend/UIDialogBase.h"

namespace kestrune {

class setnameScript : public UIDialogBase {
 public:
  engine::Ref<engine::ui::Text> usernameText;         // shows the accepted username
  engine::Ref<engine::ui::InputField> usernameInput;  // the name entered
  engine::Ref<engine::Entity> waittext;               // shown while the request is out
  engine::Ref<engine::Entity> setnameui;              // the input panel

  // Bound to buttons.
  void Show();
  void onSetName();

 private:
  void onReply(const std::string& reply);
};

}  // namespace kestrune
