/*
 * Times the canvas and the animations around a scene change. The canvas is hidden on creation and
 * shown by a routine started on the first frame; loadSceneWithFade hides it again, plays the exit
 * states and leaves the load to a second routine.
 */
#include "frontend/loadscene.h"

#include "engine/anim/AnimationController.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"

namespace kestrune {
namespace {

constexpr double kIntroSeconds = 1.4;  // real seconds the canvas stays hidden at the start
constexpr double kExitSeconds = 0.6;   // real seconds of the exit animation before the load
constexpr const char* kOutState = "out";

}  // namespace

engine::Ref<loadscene> loadscene::ins;

void loadscene::onCreate() {
  ins = this;
  if (canvasobj) canvasobj->setEnabled(false);
}

void loadscene::onFirstFrame() { startRoutine(fadein()); }

engine::Routine loadscene::fadein() {
  co_await engine::realSeconds(kIntroSeconds);
  if (canvasobj) canvasobj->setEnabled(true);
}

void loadscene::loadSceneWithFade(std::string sceneName) {
  if (canvasobj) canvasobj->setEnabled(false);
  if (engine::AnimationController* camera = cameraAnim.get()) {
    camera->setEnabled(true);
    camera->play(kOutState);
  }
  if (engine::AnimationController* clouds = cloudAnim.get()) clouds->play(kOutState);
  // Waits in a routine, so this call returns at once and the exit animation has 0.6 seconds to be
  // seen.
  startRoutine(loadfade(std::move(sceneName)));
}

engine::Routine loadscene::loadfade(std::string sceneName) {
  co_await engine::realSeconds(kExitSeconds);
  world().loadScene(sceneName);
}

}  // namespace kestrune
