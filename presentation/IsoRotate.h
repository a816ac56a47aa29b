#pragma once
// Shows the picture of `animsprites` that matches the heading of `angleobject` as the
// isometric camera sees it; one picture per direction, index 0 first.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/render/Sprite.h"
#include "engine/render/fwd.h"

namespace kestrune {

class IsoRotate : public engine::Component {
 public:
  engine::Ref<engine::Entity> angleobject;
  std::vector<engine::SpritePtr> animsprites;  // its length is the number of directions
  int isoRotation = 0;                         // current direction index
  engine::Ref<IsoRotate> getAngleObject;       // borrowed from while angleobject is unset

  static int isoformula(float angle, int directionCount);

  void onCreate() override;
  void onAfterFrame() override;

 private:
  engine::Ref<engine::SpriteRenderer> spriteR;
  float lastangle = 0;
};

}  // namespace kestrune
