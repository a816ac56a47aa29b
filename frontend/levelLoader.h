#pragma once
// The scene loader dialog: a persistent singleton that carries the game between scenes through
// the small loader scene (build index 0). It pops in, loads scene 0 (dropping the scene being
// left), then loads the target in the background while its bar and percentage follow the load.
// Any load of scene 0 continues to `gotoscene`, the last target it was given.
//
// Its waits run on real time, so a move out of a battle whose time scale is 0 still goes ahead.
// The scene must set `dontdisable`: the loader's routines must run while it is hidden.
#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/ui/fwd.h"
#include "frontend/UIDialogBase.h"

namespace kestrune {

class levelLoader : public UIDialogBase {
 public:
  static engine::Ref<levelLoader> ins;

  engine::Ref<engine::ui::Image> progressbar;  // fill fraction shows the load progress (0..1)
  engine::Ref<engine::ui::Text> loadtext;      // the percentage
  bool loadfirst = false;                      // read by nothing
  int gotoscene = startScene;                  // build index to continue to once scene 0 has loaded
  // Where the first loader of the process goes: the menu, or a battle for a quick match.
  static inline int startScene = 1;
  bool showvideo = false;                      // read by nothing

  // Moves to the scene with this build index through the loader. Returns at once.
  void loadscene(int sceneIndex);

  void onCreate() override;
  void onDestroy() override;

 private:
  void OnLevelFinishedLoading(const engine::Scene& scene);
  engine::Routine loadtolevelloader();
  engine::Routine loadSceneAs(int sceneIndex);
  void showProgress(float fraction);

  uint64_t sceneLoadedToken_ = 0;
};

}  // namespace kestrune
