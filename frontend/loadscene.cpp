#include "frontend/loadscene.h"

#include "engine/core/World.h"
#include "presentation/Tweens.h"

namespace kestrune {
namespace {

constexpr double kIntroSeconds = 1.4;  // real seconds the canvas stays hidden at the start
constexpr double kExitSeconds = 0.6;   // real seconds of the exit animation before the load
constexpr float kOutScale = 1.25f;     // the stand-in "out" animation grows the object by this factor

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
  if (cameraAnim) {
    cameraAnim->setActive(true);
    playOut(*cameraAnim);
  }
  if (cloudAnim) playOut(*cloudAnim);
  startRoutine(loadfade(std::move(sceneName)));
}

engine::Routine loadscene::loadfade(std::string sceneName) {
  co_await engine::realSeconds(kExitSeconds);
  world().loadScene(sceneName);
}

void loadscene::playOut(engine::Entity& target) {
  const glm::vec3 scale = target.transform().localScale();
  Tweens::of(world()).scale(target, float(kExitSeconds), scale, scale * kOutScale).setEasing(TweenEasing::easeOut);
}

}  // namespace kestrune
