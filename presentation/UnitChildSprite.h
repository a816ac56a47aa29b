#pragma once
// Gives a unit its detached sprite set: a copy of `spritefab` that is not parented to the unit
// (so it does not turn with it), whose direction pickers read the unit's heading, and which
// follows the unit's position after every frame.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"

namespace kestrune {

class UnitChildSprite : public engine::Component {
 public:
  const engine::Template* spritefab = nullptr;
  engine::Ref<engine::Entity> insobject;  // the copy made for this unit

  void onFirstFrame() override;
  void onAfterFrame() override;
  void onDestroy() override;
};

}  // namespace kestrune
