#pragma once
// Wiring of the end-of-match advertisement offer: the experience text and the video button.
// The behaviour lives with the match result dialog; this component only holds the references.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/fwd.h"

namespace kestrune {

class showads : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> xptext;
  engine::Ref<engine::ui::Button> videobutton;

 private:
  int lastxp = 0;
};

}  // namespace kestrune
