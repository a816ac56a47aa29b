#pragma once
// Marks an exploding template with the effect it names; nothing reads `destroyEffect`.
#include "engine/core/Component.h"
#include "engine/core/fwd.h"

namespace kestrune {

class facExp : public engine::Component {
 public:
  const engine::Template* destroyEffect = nullptr;
};

}  // namespace kestrune
