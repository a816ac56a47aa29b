#pragma once
// The rules panel, shown at the very first start of its scene (showing it counts as accepting)
// and again on request. The panel is the first child of this component's object.
#include "engine/core/Component.h"
#include "engine/core/fwd.h"

namespace kestrune {

class rules : public engine::Component {
 public:
  const engine::Template* rulesfab = nullptr;  // the rules panel, copied by showRules

  // Shows a fresh copy of the rules panel. Bound to a button.
  void showRules();

  void onCreate() override;
};

}  // namespace kestrune
