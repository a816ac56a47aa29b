// Moving between screens fades: the veil darkens the screen while the loader waits, uncovers each
// scene that arrives, and the panels over a screen fade in. Fades run on wall time (a paused
// battle does not hold them), last about a quarter of a second, take no press and end at once on
// any key or press.
#include <gtest/gtest.h>

#include <memory>

#include "content/FrontEndScreens.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/NullRenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "frontend/levelLoader.h"
#include "frontend/pauseMenu.h"
#include "frontend/screenFade.h"

namespace kestrune::content {
namespace {

using screens::Screen;

class Fades : public ::testing::Test {
 protected:
  Fades() {
    kestrune::testing::resetDialogFlags();
    world = std::make_unique<engine::World>();
    world->addSystem(std::make_unique<engine::RenderSystem>(*world, std::make_unique<engine::NullRenderDevice>(glm::ivec2(1280, 720))));
  }
  ~Fades() override { kestrune::testing::resetDialogFlags(); }
  bool open(Screen screen) {
    return screens::openScreen(*world, screen, [this] { step(); });
  }
  void step() { world->step(screens::kFrame); }
  void seconds(float s) {
    for (int i = 0; i < int(s / screens::kFrame + 0.5f); ++i) step();
  }
  float veil() const { return screenFade::ins ? screenFade::ins->opacity() : -1.0f; }
  bool veilDrawn() const { return screenFade::ins && screenFade::ins->veil->entity().activeInHierarchy(); }
  std::unique_ptr<engine::World> world;
};

TEST_F(Fades, TheScreenDarkensOnLeavingAndEachSceneIsUncovered) {
  ASSERT_TRUE(open(Screen::menu));
  ASSERT_NE(screenFade::ins, nullptr);
  EXPECT_EQ(veil(), 0.0f) << "the menu is uncovered";
  EXPECT_FALSE(veilDrawn()) << "a clear veil is not drawn at all";
  EXPECT_FALSE(screenFade::ins->veil->raycastTarget) << "the veil never takes a press";

  levelLoader::ins->loadscene(kBattleSceneIndex);
  step();
  EXPECT_GT(veil(), 0.0f);
  EXPECT_LT(veil(), 1.0f) << "on its way to dark";
  seconds(kScreenFadeSeconds);
  EXPECT_EQ(veil(), 1.0f) << "dark within the fade, before the loader drops the menu";

  // The loader scene, then the battle: each arrives from dark and is uncovered.
  bool sawUncovering = false;
  for (int i = 0; i < 600 && world->activeSceneIndex() != kBattleSceneIndex; ++i) {
    step();
    sawUncovering = sawUncovering || (veil() > 0.0f && veil() < 1.0f);
  }
  ASSERT_EQ(world->activeSceneIndex(), kBattleSceneIndex);
  EXPECT_TRUE(sawUncovering);
  step();
  EXPECT_GT(veil(), 0.5f) << "the battle arrives from dark";
  seconds(kScreenFadeSeconds + 0.05f);
  EXPECT_EQ(veil(), 0.0f);
  EXPECT_FALSE(veilDrawn());
}

TEST_F(Fades, AnyKeyOrPressEndsAFadeAtOnce) {
  ASSERT_TRUE(open(Screen::menu));
  levelLoader::ins->loadscene(kBattleSceneIndex);
  step();
  ASSERT_LT(veil(), 1.0f);
  world->input().tapKey(engine::Key::space);
  step();
  EXPECT_EQ(veil(), 1.0f) << "skipped to its end";
  for (int i = 0; i < 600 && world->activeSceneIndex() != kBattleSceneIndex; ++i) step();
  for (int i = 0; i < 10 && !screenFade::ins->fading(); ++i) step();
  ASSERT_TRUE(screenFade::ins->fading()) << "the battle is being uncovered";
  ASSERT_GT(veil(), 0.0f);
  world->input().tap({640.0f, 360.0f});
  step();
  EXPECT_EQ(veil(), 0.0f);
}

TEST_F(Fades, APanelFadesInOnWallTimeWhileTheBattleIsPaused) {
  ASSERT_TRUE(open(Screen::battleMatch));
  auto* menu = world->findObjectOfType<pauseMenu>();
  ASSERT_NE(menu, nullptr);
  menu->pause();
  step();
  ASSERT_TRUE(world->paused());
  const auto* group = menu->panel->get<engine::ui::CanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_LT(group->alpha, 1.0f) << "fading in";
  const int64_t frames = world->time().frameCount();
  seconds(kPanelFadeSeconds + 0.05f);
  EXPECT_EQ(group->alpha, 1.0f) << "whole, though the game's clocks stand still";
  EXPECT_EQ(world->time().frameCount(), frames);

  // Shown again, it fades again; a key shows it whole at once.
  menu->askLeave();
  step();
  const auto* question = menu->confirm->get<engine::ui::CanvasGroup>();
  EXPECT_LT(question->alpha, 1.0f);
  world->input().tapKey(engine::Key::tab);
  step();
  EXPECT_EQ(question->alpha, 1.0f);
}

}  // namespace
}  // namespace kestrune::content
