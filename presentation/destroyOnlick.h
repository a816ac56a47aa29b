#pragma once
// Lets a button destroy the object it is given.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"

namespace kestrune {

class destroyOnlick : public engine::Component {
 public:
  void onDestroyClick(engine::Ref<engine::Entity> obj);
};

}  // namespace kestrune
