#pragma once
// The sprite copy of a missile: made before the first frame, moved to the missile every frame,
// destroyed with it.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"

namespace kestrune {

class misslechildSprite : public engine::Component {
 public:
  const engine::Template* spritefab = nullptr;

  void onFirstFrame() override;
  void onFrame() override;
  void onDestroy() override;

  engine::Entity* copy() const { return insobject.get(); }

 private:
  engine::Ref<engine::Entity> insobject;
};

}  // namespace kestrune
