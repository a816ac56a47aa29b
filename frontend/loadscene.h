#pragma once
// The fade loader of a scene: keeps the UI canvas hidden during the intro, and on request plays
// the "out" state of the camera's and the clouds' animation controllers before loading a scene by
// name.
#include <string>

#include "engine/anim/fwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/fwd.h"
#include "engine/ui/fwd.h"

namespace kestrune {

class loadscene : public engine::Component {
 public:
  static engine::Ref<loadscene> ins;

  engine::Ref<engine::AnimationController> cameraAnim;  // the camera's animation, with a state "out"
  engine::Ref<engine::AnimationController> cloudAnim;   // the clouds' animation, with a state "out"
  engine::Ref<engine::ui::Canvas> canvasobj;    // the scene's UI, not drawn during intro and exit

  // Plays the exit animation, then loads the scene with this name. Bound to buttons.
  void loadSceneWithFade(std::string sceneName);

  void onCreate() override;
  void onFirstFrame() override;

 private:
  engine::Routine fadein();
  engine::Routine loadfade(std::string sceneName);
};

}  // namespace kestrune
