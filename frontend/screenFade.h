#pragma once
// Fades between screens. Both run on wall time (the seconds every frame took, paused frames
// too), so a paused battle does not freeze them, and neither takes a press: input goes on to the
// screen at once. Any key or press while one runs ends it, so a player in a hurry never waits.
//
// screenFade: a full-screen veil over everything, kept across scene loads. A move to another
// scene darkens the screen while the loader waits anyway; each scene that arrives is uncovered
// from dark. Clear, the veil is switched off and costs nothing.
//
// FadeOnShow: a panel (with a CanvasGroup) that fades in each time it is shown.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

namespace engine {
class Scene;
}

namespace kestrune {

inline constexpr float kScreenFadeSeconds = 0.25f;
inline constexpr float kPanelFadeSeconds = 0.15f;

class screenFade : public engine::Component {
 public:
  screenFade() { runsWhilePaused = true; }
  static engine::Ref<screenFade> ins;

  engine::Ref<engine::ui::Image> veil;  // full screen, drawn over every canvas
  float seconds = kScreenFadeSeconds;

  void cover();    // from the veil's opacity now to opaque
  void uncover();  // from opaque to clear
  // The veil's opacity now (0 clear .. 1 dark), and whether it is on its way somewhere.
  float opacity() const;
  bool fading() const { return from_ != to_; }

  void onCreate() override;
  void onDestroy() override;
  void onFrame() override;

 private:
  void start(float from, float to);
  void show(float opacity);

  float from_ = 0.0f;
  float to_ = 0.0f;
  double startedAt_ = 0.0;
  uint64_t sceneLoadedToken_ = 0;
};

class FadeOnShow : public engine::Component {
 public:
  FadeOnShow() { runsWhilePaused = true; }
  float seconds = kPanelFadeSeconds;

  void onEnable() override;
  void onFrame() override;

 private:
  double shownAt_ = 0.0;
  bool fading_ = false;
};

}  // namespace kestrune
