#include "frontend/levelLoader.h"

#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "engine/util/Format.h"
#include "frontend/screenFade.h"

namespace kestrune {
namespace {

constexpr double kStepDelay = 0.5;  // real seconds before each of the two loads
constexpr int kLoaderScene = 0;

}  // namespace

engine::Ref<levelLoader> levelLoader::ins;

void levelLoader::onCreate() {
  if (ins && ins.get() != this) {
    // A later load of scene 0 brings a second copy; the first one carries on.
    world().destroy(entity());
    return;
  }
  ins = this;
  world().keepAcrossLoads(entity());
  sceneLoadedToken_ = world().onSceneLoaded(*this, [this](const engine::Scene& scene) { OnLevelFinishedLoading(scene); });
}

void levelLoader::onDestroy() {
  if (sceneLoadedToken_ != 0) world().removeSceneLoaded(sceneLoadedToken_);
}

void levelLoader::showProgress(float fraction) {
  if (progressbar) progressbar->setFill(fraction);
  if (loadtext) loadtext->text = engine::formatInt(engine::roundHalfEven(double(fraction) * 100.0)) + "%";
}

void levelLoader::loadscene(int sceneIndex) {
  showProgress(0.0f);
  gotoscene = sceneIndex;
  ShowProcess();
  // The screen darkens while the loader waits before it drops the scene being left.
  if (screenFade::ins) screenFade::ins->cover();
  startRoutine(loadtolevelloader());
}

engine::Routine levelLoader::loadtolevelloader() {
  co_await engine::realSeconds(kStepDelay);
  world().loadScene(kLoaderScene);
}

void levelLoader::OnLevelFinishedLoading(const engine::Scene& scene) {
  if (scene.buildIndex() != kLoaderScene) {
    showProgress(1.0f);
    _Hide();
    return;
  }
  startRoutine(loadSceneAs(gotoscene));
}

engine::Routine levelLoader::loadSceneAs(int sceneIndex) {
  co_await engine::realSeconds(kStepDelay);
  const std::shared_ptr<const engine::SceneLoad> load = world().loadSceneAsync(sceneIndex);
  while (!load->isDone()) {
    showProgress(load->progress());
    co_await engine::nextFrame();
  }
}

}  // namespace kestrune
