/*
 * Supplies templates for a message box and a plain dialog, shared construction code, and readers
 * for what a player would see. A test spawns a dialog, sets its flags, steps the world and then
 * reads alpha, scale, dimming or the answer buttons. The templates wire the dialogs' public
 * pointers by hand, so a new pointer that the dialog code needs has to be filled in here too.
 */
#pragma once
// A small headless front end: a message box laid out like the real one, plain dialogs with the
// flags under test, and helpers to step real time. Process-wide dialog flags are reset around
// every test, as a fresh process would have them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/system/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "frontend/UIDialogBase.h"
#include "frontend/UIDialogMessage.h"

namespace kestrune::testing {

using engine::Entity;
using engine::Template;
using engine::World;
namespace ui = engine::ui;

constexpr float kFrame = 1.0f / 60.0f;
// Panel geometry of the fixture's message box, canvas units.
constexpr float kPanelWidth = 600.0f;
constexpr float kTitleBarHeight = 40.0f;
constexpr float kButtonRowHeight = 60.0f;
constexpr float kSpacing = 10.0f;
constexpr int kBorderTop = 20;
constexpr int kBorderBottom = 16;

// These are statics and outlive the world of a test: a modal flag or quit request left set would
// carry over into the next one. The frame number goes back to -1 so that it matches no counted
// frame.
inline void resetDialogFlags() {
  UIDialogMessage::isModalShow = false;
  UIDialogMessage::InShowing = false;
  UIDialogMessage::dontHide = false;
  UIDialogBase::backKeyUsedFrame = -1;
  engine::system::clearQuitRequest();
}

// Builds a dialog root (dimming image) with a panel (image + group alpha) under it.
template <class Dialog>
Dialog& addDialogParts(Entity& root) {
  // Leaves the root with its layout, image and dialog component, and fills in just the Dialog
  // pointer; further parts are up to the caller. The returned reference belongs to the root entity
  // and lives as long as it does.
  root.add<ui::RectLayout>();
  root.add<ui::Image>();
  auto& dialog = root.add<Dialog>();
  Entity& panel = root.createChild("Panel");
  auto& panelRect = panel.add<ui::RectLayout>();
  panelRect.sizeDelta = {kPanelWidth, 300.0f};
  dialog.Dialog = &panel.add<ui::Image>();
  // The group sits on the panel, not on the root, so its alpha leaves the dimming image alone.
  // panelAlpha() expects to find it there.
  panel.add<ui::CanvasGroup>();
  return dialog;
}

class DialogFixture : public ::testing::Test {
 protected:
  // Reset at both ends: before, because an earlier test may not have used this fixture, and after,
  // for those that follow.
  DialogFixture() { resetDialogFlags(); }
  ~DialogFixture() override { resetDialogFlags(); }

  Template answerButton{"AnswerButton", [](Entity& root) {
                          root.add<ui::RectLayout>().sizeDelta = {140.0f, 50.0f};
                          root.transform().setLocalPosition({0.0f, -4.0f, 0.0f});
                          root.add<ui::Image>();
                          root.add<ui::Button>();
                          // The child's name matters: caption() looks it up as "Text".
                          Entity& label = root.createChild("Text");
                          label.add<ui::RectLayout>();
                          label.add<ui::Text>().text = "caption";
                        }};

  // Runs at each spawn, not when the fixture is built. It captures this to reach answerButton, so
  // the box must not outlive the fixture.
  Template messageBox{"MessageBox", [this](Entity& root) {
                        auto& box = addDialogParts<UIDialogMessage>(root);
                        // addDialogParts() has already made the panel and its layout, so trDialog
                        // takes the existing one instead of adding another.
                        Entity& panel = box.Dialog->entity();
                        box.trDialog = panel.get<ui::RectLayout>();
                        Entity& titleBar = panel.createChild("TitleBar");
                        box.trTitlebar = &titleBar.add<ui::RectLayout>();
                        box.trTitlebar->sizeDelta = {kPanelWidth, kTitleBarHeight};
                        Entity& title = titleBar.createChild("Title");
                        title.add<ui::RectLayout>();
                        box.Title = &title.add<ui::Text>();
                        Entity& exit = panel.createChild("Exit");
                        exit.add<ui::Image>();
                        box.ButtonExit = &exit.add<ui::Button>();
                        // Wired by hand like the other parts: without this listener a click on the
                        // exit button would do nothing.
                        box.ButtonExit->addListener([] { UIDialogMessage::Hide(); });
                        Entity& messages = panel.createChild("Messages");
                        box.trMessages = &messages.add<ui::RectLayout>();
                        box.trMessages->sizeDelta = {560.0f, 150.0f};
                        Entity& icon = messages.createChild("Icon");
                        icon.add<ui::RectLayout>();
                        box.Icon = &icon.add<ui::Image>();
                        Entity& message = messages.createChild("Message");
                        auto& messageRect = message.add<ui::RectLayout>();
                        messageRect.sizeDelta = {400.0f, 100.0f};
                        messageRect.setAnchoredPosition({60.0f, 5.0f});
                        box.Message = &message.add<ui::Text>();
                        Entity& row = panel.createChild("Buttons");
                        box.trButtons = &row.add<ui::RectLayout>();
                        box.trButtons->sizeDelta = {560.0f, kButtonRowHeight};
                        // Points to the fixture's own template, so answer buttons have the "Text"
                        // child and the Button that caption() and clickAnswer() need.
                        box.ButtonTemplate = &answerButton;
                        // Top and bottom come first, then the two sides; the height sums in tests
                        // use the same constants.
                        box.Border = {kBorderTop, kBorderBottom, 10, 10};
                        box.Spacing = kSpacing;
                      }};

  Template plainDialog{"Dialog", [](Entity& root) { addDialogParts<UIDialogBase>(root); }};

  World world;  // after the templates: its entities refer to them while it shuts down

  UIDialogMessage& spawnMessageBox() { return *world.spawn(messageBox).get<UIDialogMessage>(); }
  UIDialogBase& spawnDialog(bool donthideme = false, bool dontdisable = false, bool modal = true) {
    // The flags are set after the spawn but before any further step, so the dialog has them when
    // the test first steps or shows it.
    auto& dialog = *world.spawn(plainDialog).get<UIDialogBase>();
    dialog.donthideme = donthideme;
    dialog.dontdisable = dontdisable;
    dialog.SetModal = modal;
    return dialog;
  }

  // Adding 0.5 before the cut to int rounds to the nearest frame count: 0.5 s gives 30 steps even
  // if the division comes out at 29.9999.
  void seconds(float s) { world.steps(int(s / kFrame + 0.5f), kFrame); }
  void pressBack() {
    // The press is only queued here; the step that follows delivers it to the dialogs.
    world.input().pressBack();
    world.step(kFrame);
  }

  static float panelAlpha(const UIDialogBase& d) { return d.Dialog->entity().get<ui::CanvasGroup>()->alpha; }
  // Reads x alone, so it stands for the whole scale only while the panel is scaled evenly.
  static float panelScale(const UIDialogBase& d) { return d.Dialog->entity().transform().localScale().x; }
  static float dimming(const UIDialogBase& d) { return d.entity().get<ui::Image>()->color.a; }
  // Needs both conditions: a dialog with dontdisable stays active after fading out, and a
  // deactivated one may keep its last alpha. The limit of 0.99 allows for rounding at the end of a
  // fade.
  static bool visible(const UIDialogBase& d) { return d.entity().activeInHierarchy() && panelAlpha(d) > 0.99f; }

  // The answer buttons in the row (children that are not on their way out).
  std::vector<Entity*> answerButtons(const UIDialogMessage& box) const {
    std::vector<Entity*> live;
    for (Entity* child : box.trButtons->entity().children()) {
      // A destroyed button can still be listed among the children for a while; counting it would
      // shift the indexes that clickAnswer() uses.
      if (!child->destroyPending()) live.push_back(child);
    }
    return live;
  }
  static std::string caption(const Entity& button) { return button.findChild("Text")->get<ui::Text>()->text; }
  void clickAnswer(const UIDialogMessage& box, size_t index) {
    // at() throws if there are fewer buttons than index + 1, so a missing button fails the test.
    // The click goes straight to the button, without pointer or hit test.
    answerButtons(box).at(index)->get<ui::Button>()->click();
  }
};

}  // namespace kestrune::testing
