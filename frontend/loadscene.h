#pragma once
// The fade loader of a scene: keeps the UI canvas hidden during the intro, and on request plays
// the camera's and the clouds' exit animation before loading a scene by name.
//
// The animation controllers are not part of the engine yet: `cameraAnim` and `cloudAnim` name
// the animated objects, and playOut() stands in for playing their "out" state with a short
// tween. Once controllers exist, playOut is the one place to bind.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/fwd.h"
#include "engine/ui/Canvas.h"

namespace kestrune {

class loadscene : public engine::Component {
 public:
  static engine::Ref<loadscene> ins;

  engine::Ref<engine::Entity> cameraAnim;       // the camera; its animation has a state "out"
  engine::Ref<engine::Entity> cloudAnim;        // the clouds; their animation has a state "out"
  engine::Ref<engine::ui::Canvas> canvasobj;    // the scene's UI, not drawn during intro and exit

  // Plays the exit animation, then loads the scene with this name. Bound to buttons.
  void loadSceneWithFade(std::string sceneName);

  void onCreate() override;
  void onFirstFrame() override;

 private:
  engine::Routine fadein();
  engine::Routine loadfade(std::string sceneName);
  // Plays the "out" state of the animation on `target`.
  void playOut(engine::Entity& target);
};

}  // namespace kestrune
