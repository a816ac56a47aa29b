/*
 * Follows a dialog from show to hide: the panel scales and fades in over a dimmed background, and
 * a hide fades it out before the entity is switched off. The modal flag is static in
 * UIDialogMessage and shared by the dialogs, so it is checked beside the dialog's own state. Time
 * moves only when a test advances it, which places each check at a chosen point of an animation.
 */
#include "DialogFixture.h"

#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "presentation/Tweens.h"

namespace kestrune::testing {
namespace {

using DialogLifecycle = DialogFixture;

TEST_F(DialogLifecycle, ShowPopsThePanelInAndMarksTheDialogModal) {
  UIDialogBase& dialog = spawnDialog();
  // Starts switched off and out of place, so the test sees that showing both activates the dialog
  // and moves it back to the centre.
  dialog.entity().setActive(false);
  dialog.entity().transform().setLocalPosition({500.0f, 40.0f, 0.0f});
  dialog.ShowProcess();
  EXPECT_TRUE(dialog.entity().activeSelf());
  EXPECT_EQ(dialog.entity().transform().localPosition(), glm::vec3(0.0f));
  EXPECT_TRUE(UIDialogMessage::isModalShow);
  EXPECT_EQ(dialog.entity().get<ui::Image>()->color, glm::vec4(0, 0, 0, 0)) << "dimming starts black, clear";
  EXPECT_FLOAT_EQ(panelScale(dialog), 0.7f);
  EXPECT_FLOAT_EQ(panelAlpha(dialog), 0.0f);
  seconds(0.1f);
  EXPECT_GT(panelAlpha(dialog), 0.5f);
  EXPECT_LT(panelAlpha(dialog), 1.0f);
  // By 0.3 s everything has settled: scale from 0.7 to 1, panel alpha from 0 to 1, dimming from 0
  // to 0.8.
  seconds(0.2f);
  EXPECT_FLOAT_EQ(panelScale(dialog), 1.0f);
  EXPECT_FLOAT_EQ(panelAlpha(dialog), 1.0f);
  EXPECT_FLOAT_EQ(dimming(dialog), 0.8f);
}

TEST_F(DialogLifecycle, HideFadesOutAndSwitchesTheDialogOffAfterThreeTenths) {
  UIDialogBase& dialog = spawnDialog();
  dialog.ShowProcess();
  seconds(0.5f);
  dialog._Hide();
  // The flag drops as soon as the hide begins, while the dialog is still fading.
  EXPECT_FALSE(UIDialogMessage::isModalShow);
  seconds(0.25f);
  // The panel leaves by growing to 1.3, not by shrinking back to the 0.7 it came from. The fade is
  // over at 0.25 s, a little before the entity goes off at 0.3 s.
  EXPECT_FLOAT_EQ(panelScale(dialog), 1.3f);
  EXPECT_FLOAT_EQ(panelAlpha(dialog), 0.0f);
  EXPECT_FLOAT_EQ(dimming(dialog), 0.0f);
  EXPECT_TRUE(dialog.entity().activeSelf()) << "still fading at 0.25 s";
  seconds(0.1f);
  EXPECT_FALSE(dialog.entity().activeSelf());
}

TEST_F(DialogLifecycle, ANonModalDialogLeavesTheModalFlagAlone) {
  UIDialogBase& modal = spawnDialog();
  UIDialogBase& plain = spawnDialog(false, false, /*modal=*/false);
  modal.ShowProcess();
  plain.ShowProcess();
  // Hiding the plain dialog must not clear the flag that the modal one raised and still needs.
  plain._Hide();
  EXPECT_TRUE(UIDialogMessage::isModalShow);
  modal._Hide();
  EXPECT_FALSE(UIDialogMessage::isModalShow);
}

TEST_F(DialogLifecycle, DontDisableOnlyFadesTheDialog) {
  UIDialogBase& dialog = spawnDialog(false, /*dontdisable=*/true);
  dialog.ShowProcess();
  seconds(0.3f);
  dialog._Hide();
  // One second is well past the 0.3 s after which an ordinary dialog would be off.
  seconds(1.0f);
  EXPECT_TRUE(dialog.entity().activeSelf());
  EXPECT_FLOAT_EQ(panelAlpha(dialog), 0.0f);
  EXPECT_FLOAT_EQ(dimming(dialog), 0.0f);
  EXPECT_FLOAT_EQ(panelScale(dialog), 1.3f);
}

TEST_F(DialogLifecycle, BackKeyClosesOnlyDialogsWithoutEitherFlag) {
  struct Case {
    bool donthideme;
    bool dontdisable;
    bool closes;
  };
  for (const Case c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}, Case{true, true, false}}) {
    // A dialog that stayed open in the previous case leaves the modal flag up, so each case starts
    // from cleared flags.
    resetDialogFlags();
    UIDialogBase& dialog = spawnDialog(c.donthideme, c.dontdisable);
    dialog.ShowProcess();
    seconds(0.3f);
    pressBack();
    seconds(0.5f);
    EXPECT_EQ(!visible(dialog), c.closes) << "donthideme " << c.donthideme << " dontdisable " << c.dontdisable;
    EXPECT_EQ(UIDialogMessage::isModalShow, !c.closes);
    world.destroy(dialog.entity());
    world.step(kFrame);
  }
}

TEST_F(DialogLifecycle, WithoutTheBackKeyNothingCloses) {
  UIDialogBase& dialog = spawnDialog();
  dialog.ShowProcess();
  seconds(2.0f);
  EXPECT_TRUE(visible(dialog));
}

TEST_F(DialogLifecycle, ShownAgainRightAfterHidingItStaysVisible) {
  // The hide's deactivation is due 0.3 s after it started; a show in between must win.
  for (float gap : {0.0f, 0.1f, 0.25f}) {
    UIDialogBase& dialog = spawnDialog();
    dialog.ShowProcess();
    seconds(0.4f);
    dialog._Hide();
    seconds(gap);
    dialog.ShowProcess();
    // Long enough for a leftover deactivation from the hide to strike, if the new show had not
    // cancelled or outlived it.
    seconds(1.0f);
    EXPECT_TRUE(dialog.entity().activeSelf()) << "gap " << gap;
    EXPECT_FLOAT_EQ(panelAlpha(dialog), 1.0f) << "gap " << gap;
    EXPECT_FLOAT_EQ(panelScale(dialog), 1.0f) << "gap " << gap;
    EXPECT_FLOAT_EQ(dimming(dialog), 0.8f) << "gap " << gap;
    EXPECT_TRUE(UIDialogMessage::isModalShow);
    world.destroy(dialog.entity());
    world.step(kFrame);
  }
}

TEST_F(DialogLifecycle, AnimationsRunWhileGameTimeIsPaused) {
  UIDialogBase& dialog = spawnDialog();
  // At time scale 0 game time stands still, so both the tweens and the delayed switch-off have to
  // run on unscaled time.
  world.time().setTimeScale(0);
  dialog.ShowProcess();
  seconds(0.3f);
  EXPECT_TRUE(visible(dialog));
  dialog._Hide();
  seconds(0.4f);
  EXPECT_FALSE(dialog.entity().activeSelf());
}

TEST_F(DialogLifecycle, HideOfADialogUnderAMessageBoxClosesTheBoxInstead) {
  UIDialogMessage& box = spawnMessageBox();
  UIDialogBase& dialog = spawnDialog(false, false, /*modal=*/false);
  dialog.ShowProcess();
  std::vector<int> answers;
  UIDialogMessage::Show("Really?", "ok", "Question", std::nullopt, [&](int r) { answers.push_back(r); });
  seconds(0.3f);
  // The call goes to the dialog, but the box on top takes it and answers -1, its result for
  // closing without a choice. Only the second call, with the box gone, reaches the dialog.
  dialog._Hide();
  seconds(0.5f);
  EXPECT_EQ(answers, std::vector<int>{-1});
  EXPECT_FALSE(box.entity().activeSelf());
  EXPECT_TRUE(visible(dialog)) << "the dialog below stays open";
  dialog._Hide();
  seconds(0.5f);
  EXPECT_FALSE(dialog.entity().activeSelf());
}

TEST_F(DialogLifecycle, BackKeyNeverClosesAnythingWhileAMessageBoxIsUp) {
  UIDialogMessage& box = spawnMessageBox();
  UIDialogBase& dialog = spawnDialog();
  dialog.ShowProcess();
  UIDialogMessage::Show("Hello", "ok", std::nullopt);
  seconds(0.3f);
  // This dialog has neither protecting flag and would close on the key by itself; the box above it
  // is what holds the press back.
  pressBack();
  seconds(0.5f);
  EXPECT_TRUE(visible(dialog));
  EXPECT_TRUE(visible(box));
  EXPECT_TRUE(UIDialogMessage::InShowing);
}

}  // namespace
}  // namespace kestrune::testing
