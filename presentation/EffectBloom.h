#pragma once
// The look of a short effect (an explosion's fireball, flash and shock ring): each time the
// object is enabled (a pooled effect is enabled each time it is taken) it starts at startScale
// and full colour, grows to endScale and fades its mesh's material to transparent over
// `seconds` of game time, easing out so the burst reads at once and then lingers. No random
// numbers: a seeded battle draws the same effect on every run.
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Color.h"
#include "engine/render/fwd.h"

namespace kestrune {

class EffectBloom : public engine::Component {
 public:
  float seconds = 0.6f;                 // game seconds from start to gone
  glm::vec3 startScale{1.0f};           // local scale when it starts
  glm::vec3 endScale{3.0f};             // local scale when it is gone
  float startAlpha = 0.95f;             // alpha of the colour when it starts
  // A looping look (a fire that burns while its cause lasts) starts over every `seconds`;
  // `phase` (seconds) offsets its cycle, so that layers of one look flicker out of step.
  bool loop = false;
  float phase = 0.0f;

  void onCreate() override;
  void onEnable() override;
  void onFrame() override;

  float age() const { return age_; }    // game seconds since the last enabling
  // 0 at the start, 1 once the effect has run its time; a looping one goes round in [0, 1).
  float progress() const;

 private:
  void apply();

  engine::Ref<engine::MeshRenderer> mesh_;
  engine::Color colour_;                // the material's colour on creation (alpha replaced)
  float age_ = 0;
};

}  // namespace kestrune
