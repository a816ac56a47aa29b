// A dialog takes the pointer's presses while it is shown; once hidden (faded out, and a
// `dontdisable` dialog stays active) the screen behind it answers to the pointer again.
#include <gtest/gtest.h>

#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "frontend/DialogFixture.h"
#include "frontend/UIDialogBase.h"

namespace kestrune {
namespace {

using engine::Entity;
namespace ui = engine::ui;

class DialogPresses : public ::testing::TestWithParam<bool> {
 protected:
  DialogPresses() {
    testing::resetDialogFlags();
    // The screen: one button in the middle of a canvas.
    Entity& screen = world.createEntity("screen");
    screen.add<ui::Canvas>();
    Entity& b = screen.createChild("button");
    b.add<ui::RectLayout>().sizeDelta = {200, 100};
    b.add<ui::Image>();
    b.add<ui::Button>().addListener([this] { ++clicks; });
    // Above it a dialog: a full-screen dimming layer and a panel over the button.
    Entity& top = world.createEntity("dialogs");
    top.add<ui::Canvas>().sortingOrder = 10;
    Entity& root = top.createChild("dialog");
    auto& rect = root.add<ui::RectLayout>();
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    rect.sizeDelta = {0, 0};
    dialog = &testing::addDialogParts<UIDialogBase>(root);
    dialog->dontdisable = GetParam();
    Entity& bar = dialog->Dialog->entity().createChild("bar");
    bar.add<ui::RectLayout>().sizeDelta = {300, 30};
    bar.add<ui::Image>();
    world.step(testing::kFrame);
  }
  ~DialogPresses() override { testing::resetDialogFlags(); }
  void tapMiddle() {
    world.input().tap({640, 360});
    world.step(testing::kFrame);
  }
  void seconds(float s) { world.steps(int(s / testing::kFrame + 0.5f), testing::kFrame); }

  engine::World world;
  UIDialogBase* dialog = nullptr;
  int clicks = 0;
};

TEST_P(DialogPresses, OnlyAShownDialogTakesThePress) {
  dialog->ShowProcess();
  seconds(0.5f);
  tapMiddle();
  EXPECT_EQ(clicks, 0) << "the open dialog covers the button";
  dialog->_Hide();
  seconds(0.5f);
  EXPECT_EQ(dialog->entity().activeInHierarchy(), GetParam()) << "dontdisable keeps it active";
  tapMiddle();
  EXPECT_EQ(clicks, 1) << "the hidden dialog lets the press through";
  dialog->ShowProcess();
  seconds(0.5f);
  tapMiddle();
  EXPECT_EQ(clicks, 1) << "shown again, it covers the button again";
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogPresses, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "dontdisable" : "deactivated";
                         });

}  // namespace
}  // namespace kestrune
