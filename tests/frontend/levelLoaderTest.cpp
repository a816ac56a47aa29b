/*
 * Checks the ways from one scene to another: the loader dialog, which passes through scene 0 and
 * shows progress, and the fader, which plays exit animations and then loads by name. A small third
 * test covers the fixed frame rate. The scenes are tiny and built in counted steps, so progress
 * texts can be predicted frame by frame. One loader lives on across scene changes and is reached
 * through levelLoader::ins, so its target and its display carry over from one load to the next.
 */
#include "DialogFixture.h"

#include <memory>

#include "engine/anim/AnimationController.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/ui/Canvas.h"
#include "frontend/levelLoader.h"
#include "frontend/loadscene.h"
#include "frontend/targetfps.h"

namespace kestrune::testing {
namespace {

// Three scenes by build index: 0 holds the loader dialog, 1 and 2 take seven build steps each, so
// a background load reports 1/8, 2/8, ... of progress.
class SceneFlow : public DialogFixture {
 protected:
  // Progress is counted in kBuildSteps + 1 parts, so changing this number changes the percentages
  // expected in the first test.
  static constexpr int kBuildSteps = 7;

  Template loaderDialog{"LoaderDialog", [](Entity& root) {
                          auto& loader = addDialogParts<levelLoader>(root);
                          loader.dontdisable = true;  // its routines run while it is hidden
                          Entity& bar = loader.Dialog->entity().createChild("Bar");
                          bar.add<ui::RectLayout>();
                          loader.progressbar = &bar.add<ui::Image>();
                          loader.progressbar->fillMethod = ui::FillMethod::horizontal;
                          Entity& text = loader.Dialog->entity().createChild("Percent");
                          text.add<ui::RectLayout>();
                          loader.loadtext = &text.add<ui::Text>();
                        }};

  SceneFlow() {
    // Every load of scene 0 spawns another loader. On a return to scene 0 the surviving one stays
    // in levelLoader::ins and the new copy has to remove itself.
    world.registerScene({0, "loader", [this](engine::SceneBuild& build) {
                           build.step([this](World& w) { w.spawn(loaderDialog); });
                         }});
    // The index is captured by value because the build callbacks run long after this loop has
    // ended. Object names carry scene and step, so finding "scene1.6" proves that the last of
    // steps 0 to 6 ran.
    for (int index : {1, 2}) {
      world.registerScene({index, index == 1 ? "menu" : "battle", [index](engine::SceneBuild& build) {
                             for (int s = 0; s < kBuildSteps; ++s) {
                               build.step([index, s](World& w) {
                                 w.createEntity("scene" + std::to_string(index) + "." + std::to_string(s));
                               });
                             }
                           }});
    }
  }

  // Needs a loader to exist, so scene 0 must have been loaded before this or the two helpers below
  // are used.
  levelLoader& loader() { return *levelLoader::ins; }
  std::string percent() { return loader().loadtext->text; }
  float fill() { return loader().progressbar->fillAmount; }

  // Steps frames until the active scene is `index` (at most `limit` seconds); records every
  // percentage text shown on the way.
  std::vector<std::string> runUntilScene(int index, float limit = 5.0f) {
    std::vector<std::string> shown;
    // Running into the limit ends the loop without a failure, so callers check the active scene
    // themselves. If the scene is already active, no frame is stepped and the list is empty.
    for (float t = 0; t < limit && world.activeSceneIndex() != index; t += kFrame) {
      world.step(kFrame);
      // Sampled after the step, and a text is added only when it differs from the previous one;
      // values replaced within one frame do not appear.
      if (levelLoader::ins && (shown.empty() || shown.back() != percent())) shown.push_back(percent());
    }
    return shown;
  }
};

TEST_F(SceneFlow, ProcessStartGoesThroughTheLoaderIntoTheMenu) {
  world.loadSceneNow(0);
  ASSERT_TRUE(levelLoader::ins);
  // The target is already the menu although nobody called loadscene, so process start needs no
  // caller.
  EXPECT_EQ(loader().gotoscene, 1);
  seconds(0.45f);
  EXPECT_EQ(world.activeSceneIndex(), 0) << "the menu starts loading 0.5 s after start";
  const std::vector<std::string> shown = runUntilScene(1);
  ASSERT_EQ(world.activeSceneIndex(), 1);
  // Sampled at frame ends: the frame that runs the last build step also activates the menu, so
  // its 6/8 is replaced by 100% within the frame. Before the load starts the text is untouched.
  EXPECT_EQ(shown, (std::vector<std::string>{"", "0%", "12%", "25%", "38%", "50%", "62%", "100%"}))
      << "1/8 shows 12 and 3/8 shows 38: halves go to the even neighbour";
  EXPECT_FLOAT_EQ(fill(), 1.0f);
  seconds(0.5f);
  EXPECT_FLOAT_EQ(panelAlpha(loader()), 0.0f) << "hidden";
  EXPECT_FALSE(UIDialogMessage::isModalShow);
  // The object of the last build step exists, so the menu was built completely and not merely
  // activated.
  EXPECT_NE(world.findByName("scene1.6"), nullptr);
}

TEST_F(SceneFlow, LoadSceneMovesThroughSceneZeroToTheTarget) {
  world.loadSceneNow(0);
  runUntilScene(1);
  // Lets the hiding after the first load finish, so that the visible dialog further down comes
  // from the new loadscene call.
  seconds(1.0f);
  levelLoader* first = &loader();
  // With game time stopped, the 0.5 s wait and the pop-in below can only finish if they do not
  // depend on scaled time.
  world.time().setTimeScale(0);  // leaving a paused battle must work too

  first->loadscene(2);
  // Text, fill, target and the modal flag are reset inside the call, so no frame shows the 100% of
  // the previous load.
  EXPECT_EQ(percent(), "0%");
  EXPECT_FLOAT_EQ(fill(), 0.0f);
  EXPECT_EQ(first->gotoscene, 2);
  EXPECT_TRUE(UIDialogMessage::isModalShow);
  seconds(0.3f);
  EXPECT_TRUE(visible(*first)) << "pops in over the menu";
  EXPECT_EQ(world.activeSceneIndex(), 1);
  runUntilScene(0, 0.5f);
  EXPECT_EQ(world.activeSceneIndex(), 0) << "scene 0 replaces the menu after 0.5 s";
  // The copy spawned by scene 0 needs this frame to go away; only then is one loader left, and it
  // must be the one that started the change.
  world.step(kFrame);
  EXPECT_EQ(levelLoader::ins.get(), first) << "scene 0's second copy destroyed itself";
  EXPECT_EQ(world.findObjectsOfType<levelLoader>(true).size(), 1u);
  EXPECT_TRUE(visible(*first));
  const std::vector<std::string> shown = runUntilScene(2);
  EXPECT_EQ(world.activeSceneIndex(), 2);
  EXPECT_EQ(shown.back(), "100%");
  seconds(0.5f);
  EXPECT_FLOAT_EQ(panelAlpha(*first), 0.0f);
  EXPECT_FALSE(UIDialogMessage::isModalShow);
}

// The loader goes to 2 and then to 1. A plain load of scene 0 afterwards must continue to 1, so
// the latest target counts and not an earlier one.
TEST_F(SceneFlow, ADirectLoadOfSceneZeroContinuesToTheLastTarget) {
  world.loadSceneNow(0);
  runUntilScene(1);
  loader().loadscene(2);
  runUntilScene(2);
  loader().loadscene(1);  // the end of the tutorial
  runUntilScene(1);
  seconds(1.0f);
  world.loadScene(0);  // the result dialog's OK
  runUntilScene(0);
  EXPECT_EQ(runUntilScene(1).back(), "100%");
  EXPECT_EQ(world.activeSceneIndex(), 1);
}

TEST_F(SceneFlow, ADirectLoadOfAnotherSceneAlsoRunsTheHideStep) {
  world.loadSceneNow(0);
  runUntilScene(1);
  // A fill of 0.3 is set by hand so that the 1.0 checked later can come only from the hide step,
  // which runs although loadscene was not called.
  loader().progressbar->setFill(0.3f);
  loader().ShowProcess();
  seconds(0.3f);
  world.loadScene(2);  // the web client falling back, bypassing the dialog
  world.step(kFrame);
  EXPECT_FLOAT_EQ(fill(), 1.0f);
  EXPECT_EQ(percent(), "100%");
  seconds(0.5f);
  EXPECT_FLOAT_EQ(panelAlpha(loader()), 0.0f);
  EXPECT_TRUE(loader().entity().activeSelf()) << "faded, not switched off";
}

TEST(FadeLoader, HidesTheCanvasForTheIntroAndFadesOutBeforeLoadingByName) {
  // This test does not use the dialog fixture, so it clears the static dialog flags itself.
  resetDialogFlags();
  World world;
  world.registerScene({1, "menu", [](engine::SceneBuild& b) { b.step([](World& w) { w.createEntity("menu"); }); }});
  world.registerScene({2, "battle", [](engine::SceneBuild& b) { b.step([](World& w) { w.createEntity("battle"); }); }});
  world.loadSceneNow(1);
  Entity& canvasEntity = world.createEntity("Canvas");
  auto& canvas = canvasEntity.add<ui::Canvas>();
  // Each animation rests in "idle"; "out" moves its object forward.
  auto animated = [&](const char* name) -> engine::AnimationController& {
    auto& controller = world.createEntity(name).add<engine::AnimationController>();
    controller.addState({.name = "idle", .length = 1.0f});
    // The root speed moves the object along z only while "out" plays, so a changed position shows
    // that the animation really runs. It does not loop, so it has an end.
    controller.addState({.name = "out", .length = 0.6f, .loop = false, .rootSpeed = 10.0f});
    return controller;
  };
  engine::AnimationController& camera = animated("Camera");
  // Starts disabled so that the later check shows that the fade itself switches the camera
  // animation on.
  camera.setEnabled(false);
  engine::AnimationController& clouds = animated("Clouds");
  Entity& holder = world.createEntity("FadeLoader");
  // Kept inactive until the references are set, since the component starts its work when the
  // object becomes active.
  holder.setActive(false);
  auto& fader = holder.add<loadscene>();
  fader.canvasobj = &canvas;
  fader.cameraAnim = &camera;
  fader.cloudAnim = &clouds;
  holder.setActive(true);
  EXPECT_EQ(loadscene::ins.get(), &fader);
  EXPECT_FALSE(canvas.enabled());
  // After 80 frames (1.33 s) the canvas is still hidden and after 86 (1.43 s) it is shown, which
  // brackets the end of the intro without depending on an exact frame.
  world.steps(80, kFrame);  // 1.33 s
  EXPECT_FALSE(canvas.enabled());
  world.steps(6, kFrame);
  EXPECT_TRUE(canvas.enabled());

  EXPECT_EQ(clouds.currentState(), "idle");
  const float cloudsAt = clouds.transform().position().z;
  fader.loadSceneWithFade("battle");
  EXPECT_FALSE(canvas.enabled());
  EXPECT_TRUE(camera.enabled());
  // In 0.3 s the objects can move at most 10 x 0.3 = 3 units, so a limit of 2 leaves room for the
  // change of state. The old scene is still active here and gone 20 frames later.
  world.steps(18, kFrame);  // 0.3 s
  EXPECT_EQ(camera.currentState(), "out");
  EXPECT_EQ(clouds.currentState(), "out");
  EXPECT_GT(clouds.transform().position().z, cloudsAt + 2.0f) << "the exit animation plays";
  EXPECT_GT(camera.transform().position().z, 2.0f);
  EXPECT_EQ(world.activeSceneIndex(), 1);
  world.steps(20, kFrame);
  EXPECT_EQ(world.activeSceneIndex(), 2);
  EXPECT_NE(world.findByName("battle"), nullptr);
}

TEST(TargetFps, FixesTheFrameRateOnCreation) {
  // The frame rate is a process-wide setting: zeroing it first proves that the 60 comes from the
  // component, and zeroing it again keeps it from reaching other tests.
  engine::system::setTargetFrameRate(0);
  World world;
  world.createEntity("fps").add<targetfps>();
  EXPECT_EQ(engine::system::targetFrameRate(), 60);
  engine::system::setTargetFrameRate(0);
}

}  // namespace
}  // namespace kestrune::testing
