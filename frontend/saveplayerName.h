#pragma once
// The editable player name used in battles, kept in the preferences store as "playerName".
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/fwd.h"

namespace kestrune {

class saveplayerName : public engine::Component {
 public:
  engine::Ref<engine::ui::InputField> playerNameInput;  // the name field

  // Stores the field's text as it is; an empty name is stored too. Bound to the field or a button.
  void OnSaveName();

  void onFirstFrame() override;
};

}  // namespace kestrune
