/*
 * Drives one shared message box through the static Show and Hide calls and checks both what is on
 * screen and what reaches the callback. Showing, answering and the InShowing flag change at once,
 * while the button row, the fitted height and the closing need later frames, so the tests step the
 * world between a call and its checks. The box's state is partly static and outlives a single
 * message, which is why several tests show a second message or destroy the box. Callbacks append
 * to a list, so a missing, repeated or misdirected report becomes visible.
 */
#include "DialogFixture.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"

namespace kestrune::testing {
namespace {

class MessageBox : public DialogFixture {
 protected:
  // Spawned by a member initializer, which runs after the DialogFixture constructor, so the world
  // already exists. The reference is not valid after a test destroys the box.
  UIDialogMessage& box = spawnMessageBox();
  std::vector<int> answers;
  // The callback holds the fixture pointer, so it must not outlive the test. Appending instead of
  // storing the last value lets a test tell one report from two.
  std::function<void(int)> record() {
    return [this](int r) { answers.push_back(r); };
  }
};

TEST_F(MessageBox, StartsHiddenAsTheSceneInstanceAndIsNeverModal) {
  EXPECT_EQ(UIDialogMessage::instance.get(), &box);
  EXPECT_FALSE(box.entity().activeSelf());
  EXPECT_FALSE(box.SetModal);
  EXPECT_EQ(box.result, -1);
  UIDialogMessage::Show("Hi", "ok", std::nullopt);
  EXPECT_TRUE(box.entity().activeSelf());
  EXPECT_TRUE(UIDialogMessage::InShowing);
  EXPECT_FALSE(UIDialogMessage::isModalShow);
}

// Captions are split at commas only: spaces stay, as in " b ", and empty fields still make a
// button, so ",," gives three. The answer is the position in the row, not the caption.
TEST_F(MessageBox, ButtonRowHasOneCopyPerCommaSeparatedCaption) {
  struct Case {
    std::string buttons;
    std::vector<std::string> captions;
  };
  const std::vector<Case> cases = {
      {"ok", {"ok"}},
      {"Load account,Cancel", {"Load account", "Cancel"}},
      {"a, b ,c", {"a", " b ", "c"}},
      {"1,2,3,4", {"1", "2", "3", "4"}},
      {"Yes,,No", {"Yes", "", "No"}},
      {",,", {"", "", ""}},
  };
  for (const Case& c : cases) {
    // Each button needs its own Show, because pressing one closes the box. Reusing the same box
    // also proves that a row from the previous caption list never leaks into the next one.
    for (size_t pressed = 0; pressed < c.captions.size(); ++pressed) {
      answers.clear();
      UIDialogMessage::Show("Pick one", c.buttons, "Choice", std::nullopt, record());
      world.step(kFrame);  // the previous row goes at the end of the frame
      // Must be an ASSERT: the loop below indexes the expected captions by row position, so a
      // longer row would read past their end.
      ASSERT_EQ(box.trButtons->entity().children().size(), c.captions.size()) << c.buttons;
      EXPECT_EQ(box.ButtonCount, int(c.captions.size()));
      const std::vector<Entity*> row = answerButtons(box);
      for (size_t i = 0; i < row.size(); ++i) {
        EXPECT_EQ(caption(*row[i]), c.captions[i]) << c.buttons << " #" << i;
        EXPECT_EQ(row[i]->transform().localPosition(), glm::vec3(0.0f, -4.0f, 0.0f)) << "keeps the template layout";
        EXPECT_TRUE(row[i]->activeSelf());
      }
      clickAnswer(box, pressed);
      EXPECT_EQ(answers, std::vector<int>{int(pressed)}) << c.buttons;
      // The answer and the flag are settled inside the click. The entity goes inactive only later,
      // so its check waits 0.4 s.
      EXPECT_FALSE(UIDialogMessage::InShowing);
      seconds(0.4f);
      EXPECT_FALSE(box.entity().activeSelf());
    }
  }
}

// An empty button string clears the old row but leaves ButtonCount at the 3 of the message before,
// so the count alone does not tell how many buttons exist. Hide without a pressed button reports
// -1.
TEST_F(MessageBox, EmptyCaptionsLeaveTheRowEmptyAndTheCountAsItWas) {
  UIDialogMessage::Show("First", "a,b,c", std::nullopt);
  world.step(kFrame);
  UIDialogMessage::Show("Wait...", "", std::nullopt, std::nullopt, record());
  world.step(kFrame);
  EXPECT_TRUE(box.trButtons->entity().children().empty());
  EXPECT_EQ(box.ButtonCount, 3);
  UIDialogMessage::Hide();
  EXPECT_EQ(answers, std::vector<int>{-1});
}

TEST_F(MessageBox, ClosingWithoutAnAnswerReportsMinusOneOnce) {
  UIDialogMessage::Show("Hello", "ok", "Title", std::nullopt, record());
  // Waits until the exit button can be used; the click then reports -1 immediately, before the box
  // has gone inactive.
  seconds(0.3f);
  ASSERT_TRUE(box.ButtonExit->entity().activeSelf());
  box.ButtonExit->click();
  EXPECT_EQ(answers, std::vector<int>{-1});
  box.Close();  // a second close reports nothing more
  EXPECT_EQ(answers, std::vector<int>{-1});
  seconds(0.4f);
  EXPECT_FALSE(box.entity().activeSelf());
}

TEST_F(MessageBox, ANewMessageReplacesTheOpenOneAndItsCallback) {
  std::vector<int> first;
  UIDialogMessage::Show("One", "a,b", std::nullopt, std::nullopt, [&](int r) { first.push_back(r); });
  world.step(kFrame);
  UIDialogMessage::Show("Two", "x,y,z", "T", std::nullopt, record());
  world.step(kFrame);
  EXPECT_EQ(box.Message->text, "Two");
  ASSERT_EQ(answerButtons(box).size(), 3u);
  // Index 2 exists only in the second row, since the first had two buttons, so this click cannot
  // be served by a leftover button.
  clickAnswer(box, 2);
  EXPECT_TRUE(first.empty()) << "the replaced callback is never called";
  EXPECT_EQ(answers, std::vector<int>{2});
}

// While a nothide box is up, the back key and _Hide are refused for the box and for the other
// dialog too. The refused calls are not kept for later: after the answer the box closes but the
// dialog stays.
TEST_F(MessageBox, NothideBoxEndsOnlyThroughAnAnswerButton) {
  UIDialogBase& dialog = spawnDialog();
  dialog.ShowProcess();
  UIDialogMessage::Show("Sign in first", "ok", "Account", std::nullopt, record(), /*nothide=*/true);
  seconds(0.3f);
  EXPECT_FALSE(box.ButtonExit->entity().activeSelf());
  pressBack();
  dialog._Hide();
  box._Hide();
  seconds(0.5f);
  EXPECT_TRUE(visible(box));
  EXPECT_TRUE(visible(dialog));
  EXPECT_TRUE(answers.empty());
  clickAnswer(box, 0);
  EXPECT_EQ(answers, std::vector<int>{0});
  // The flag is cleared by the answer itself, not at the end of the closing, so later hides work
  // again.
  EXPECT_FALSE(UIDialogMessage::dontHide);
  seconds(0.5f);
  EXPECT_FALSE(box.entity().activeSelf());
  EXPECT_TRUE(visible(dialog));
  // The next box may be closed normally again.
  UIDialogMessage::Show("Plain", "ok", std::nullopt);
  world.step(kFrame);
  EXPECT_TRUE(box.ButtonExit->entity().activeSelf());
}

// No frame is stepped here, so the icon and message layout must be done within Show. The icon case
// comes first because it expects the 400 units of the original layout, which the case without an
// icon overwrites.
TEST_F(MessageBox, IconShowsTheSpriteOtherwiseTheMessageTakesThePanelWidth) {
  UIDialogMessage::Show("With icon", "ok", std::nullopt, std::string("warning"));
  auto* messageRect = box.Message->get<ui::RectLayout>();
  EXPECT_TRUE(box.Icon->entity().activeSelf());
  EXPECT_EQ(box.Icon->sprite, "warning");
  EXPECT_FLOAT_EQ(messageRect->size().x, 400.0f) << "left as laid out";
  EXPECT_EQ(messageRect->anchoredPosition(), glm::vec2(60.0f, 5.0f));

  UIDialogMessage::Show("Without icon", "ok", std::nullopt, std::nullopt);
  EXPECT_FALSE(box.Icon->entity().activeSelf());
  EXPECT_FLOAT_EQ(messageRect->size().x, kPanelWidth - 50.0f);
  EXPECT_EQ(messageRect->anchoredPosition(), glm::vec2(0.0f, 0.0f));
}

TEST_F(MessageBox, PanelIsFittedToTheMessageOnTheFirstFrameAfterShowing) {
  // The fixture's text: size 24, 1.2 line spacing, so one line needs 28.8 units; ten lines 288.
  const std::string tenLines = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10";
  struct Case {
    std::string message;
    std::optional<std::string> title;
    float messageHeight;
  };
  const float borders = float(kBorderTop + kBorderBottom);
  // One line needs 28.8 units but the message area stays at 120, so 120 is the lower limit; ten
  // lines need 10 x 28.8 = 288 and exceed it. Each text runs with and without a title because the
  // title bar changes the total.
  for (const Case& c : {Case{"Short", "Exit", 120.0f}, Case{"Short", std::nullopt, 120.0f},
                        Case{tenLines, "Exit", 288.0f}, Case{tenLines, std::nullopt, 288.0f}}) {
    // A titled message leaves the area at y = 29 while an untitled one is expected at 0, so every
    // case has to start from the same position.
    box.trMessages->setAnchoredPosition({0.0f, 0.0f});
    UIDialogMessage::Show(c.message, "Yes,No", c.title);
    EXPECT_FALSE(box.Initialized) << "fitted on the next frame, after layout";
    EXPECT_EQ(box.trTitlebar->entity().activeSelf(), c.title.has_value());
    EXPECT_EQ(box.Title->text, c.title.value_or(""));
    world.step(kFrame);
    EXPECT_TRUE(box.Initialized);
    EXPECT_NEAR(box.trMessages->size().y, c.messageHeight, 1e-3f);
    // A hidden title bar takes away its spacing as well as its height; the button row and its
    // spacing always count.
    const float titleBar = c.title ? kTitleBarHeight + kSpacing : 0.0f;
    EXPECT_NEAR(box.trDialog->size().y, c.messageHeight + titleBar + kButtonRowHeight + kSpacing + borders, 1e-3f)
        << c.message.size() << " chars, title " << c.title.has_value();
    EXPECT_FLOAT_EQ(box.trDialog->size().x, kPanelWidth) << "only the height is fitted";
    EXPECT_EQ(box.trMessages->anchoredPosition(), c.title ? glm::vec2(0.0f, 29.0f) : glm::vec2(0.0f, 0.0f));
  }
}

TEST_F(MessageBox, ACallbackMayOpenAFollowUpMessage) {
  std::vector<int> second;
  // The inner Show runs while the click on the first box is still being handled. The closing of
  // the first message must therefore not take the second one with it, nor call its callback; the
  // 0.5 s wait gives a late hide time to show up.
  UIDialogMessage::Show("Saved", "ok", "Done!", std::nullopt, [&](int) {
    UIDialogMessage::Show("One more thing", "ok", "Note", std::nullopt, [&](int r) { second.push_back(r); });
  });
  world.step(kFrame);
  clickAnswer(box, 0);
  seconds(0.5f);
  EXPECT_TRUE(visible(box)) << "the follow-up stays on screen";
  EXPECT_TRUE(UIDialogMessage::InShowing);
  EXPECT_EQ(box.Message->text, "One more thing");
  EXPECT_TRUE(second.empty()) << "not closed behind the caller's back";
  clickAnswer(box, 0);
  EXPECT_EQ(second, std::vector<int>{0});
}

// The hide request comes from inside the answer handling of the box. It must be carried out for
// the other dialog, and the box must still finish its own closing.
TEST_F(MessageBox, ACallbackThatHidesAnotherDialogHidesItNormally) {
  UIDialogBase& emailDialog = spawnDialog(false, false, /*modal=*/false);
  emailDialog.ShowProcess();
  UIDialogMessage::Show("Your account is connected", "ok", "Done!", std::nullopt,
                        [&](int) { emailDialog._Hide(); });
  world.step(kFrame);
  clickAnswer(box, 0);
  seconds(0.5f);
  EXPECT_FALSE(emailDialog.entity().activeSelf());
  EXPECT_FALSE(box.entity().activeSelf());
}

// The flags are static and survive the box. If they stayed set after a nothide box was destroyed,
// the back key would remain refused for dialogs created later.
TEST_F(MessageBox, ABoxDestroyedWhileShowingNoLongerBlocksTheNextScene) {
  UIDialogMessage::Show("Connecting", "", std::nullopt, std::nullopt, nullptr, /*nothide=*/true);
  world.destroy(box.entity());
  // The destroy takes effect at the end of a frame, so the flags are read only after this step.
  world.step(kFrame);
  EXPECT_FALSE(UIDialogMessage::InShowing);
  EXPECT_FALSE(UIDialogMessage::dontHide);
  UIDialogBase& dialog = spawnDialog();
  dialog.ShowProcess();
  seconds(0.3f);
  pressBack();
  seconds(0.5f);
  EXPECT_FALSE(dialog.entity().activeSelf()) << "the back key works again";
}

}  // namespace
}  // namespace kestrune::testing
