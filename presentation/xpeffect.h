#pragma once
// Fades the sprite on this object out: each enabling restores its colour, waits `fadeAfter`
// seconds, then removes the fraction fadeSpeed × frame time of the remaining alpha every frame
// (an exponential fade).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/render/Color.h"
#include "engine/render/fwd.h"

namespace kestrune {

class xpeffect : public engine::Component {
 public:
  static constexpr float kSmallestAlpha = 1.4e-45f;  // the smallest positive float

  float fadeAfter = 1;  // seconds before the fade starts
  float fadeSpeed = 1;  // fraction of the alpha per second

  void onCreate() override;
  void onEnable() override;
  void onFrame() override;

  bool fading() const { return startfade; }

 private:
  engine::Routine startFadeLater();

  bool startfade = false;
  engine::Ref<engine::SpriteRenderer> spr;
  engine::Color startColor;
};

}  // namespace kestrune
