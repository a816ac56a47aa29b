// The back key on every screen of the front end does one sensible thing: a load is never
// cancelled, the menu asks whether to leave the game (and only once), an open message box waits
// for an answer or its close button, and the match results wait for OK.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "content/FrontEndScreens.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/input/Input.h"
#include "engine/system/Application.h"
#include "engine/ui/Button.h"
#include "frontend/UIDialogBattleResult.h"
#include "frontend/UIDialogMessage.h"
#include "frontend/rules.h"
#include "online/checkversion.h"
#include "presentation/AudioHandler.h"

namespace kestrune::content {
namespace {

using screens::Screen;

// Opens a screen through openScreen, presses back and looks at the message box, the panels and the
// active scene. Nothing happens between steps: input and clicks are given first, then frames are
// run so that the world reacts.
class FrontEndBackKey : public ::testing::Test {
 protected:
  // The dialog flags are process-wide, so they are cleared on both sides of a test: a box left
  // open by one test must not look open to the next.
  FrontEndBackKey() { kestrune::testing::resetDialogFlags(); }
  ~FrontEndBackKey() override { kestrune::testing::resetDialogFlags(); }

  void open(Screen screen) { ASSERT_TRUE(screens::openScreen(world, screen, [this] { step(); })); }
  void step() { world.step(screens::kFrame); }
  void seconds(float s) {
    // Adding 0.5 rounds to the nearest frame count, so a quotient just under a whole number does
    // not lose a frame: 0.5 s gives 30 steps and 0.2 s gives 12.
    for (int i = 0; i < int(s / screens::kFrame + 0.5f); ++i) step();
  }
  void back() {
    world.input().pressBack();
    step();
  }
  std::string boxMessage() const {
    // Gives an empty string when no box is showing, so comparing with a prompt's text checks both
    // that the box is open and what it asks.
    return UIDialogMessage::InShowing && UIDialogMessage::instance ? UIDialogMessage::instance->Message->text : "";
  }
  // Presses the open box's answer button with this caption.
  void answer(const std::string& caption) {
    // A box must be open, as the instance is used unchecked; the callers assert its message first.
    engine::Entity& row = UIDialogMessage::instance->trButtons->entity();
    for (engine::Entity* b : row.children()) {
      // Buttons about to be destroyed or switched off are still among the children and could carry
      // the wanted caption.
      if (b->destroyPending() || !b->activeSelf()) continue;
      if (b->child(0) && b->child(0)->get<engine::ui::Text>()->text == caption) {
        b->get<engine::ui::Button>()->click();
        step();
        return;
      }
    }
    FAIL() << "no answer " << caption;
  }

  // Copies of the rules panel on screen.
  int rulesShown() {
    int shown = 0;
    // The copies are children of the rules entity; one already closed but not yet removed is not
    // counted.
    for (engine::Entity* copy : world.findObjectOfType<rules>()->entity().children()) {
      shown += copy->activeInHierarchy() && !copy->destroyPending();
    }
    return shown;
  }

  engine::World world;
};

TEST_F(FrontEndBackKey, TheLoaderIsNeverCancelledAndAsksNothing) {
  open(Screen::loader);
  // openScreen returns while the progress bar is strictly between empty and full, so this press
  // lands in the middle of the load.
  back();
  EXPECT_FALSE(UIDialogMessage::InShowing);
  // Gives the load up to 600 frames, 10 s, and stops as soon as the menu is active.
  for (int i = 0; i < 600 && world.activeSceneIndex() != kMenuSceneIndex; ++i) step();
  EXPECT_EQ(world.activeSceneIndex(), kMenuSceneIndex) << "the load went on into the menu";
  EXPECT_FALSE(UIDialogMessage::InShowing) << "the press during the load does not reach the menu";
}

TEST_F(FrontEndBackKey, TheMenuAsksOnceAndNoReturnsToIt) {
  open(Screen::menu);
  back();
  ASSERT_EQ(boxMessage(), "Do you want to exit the game?");
  back();  // a second press neither closes the prompt nor opens another
  seconds(0.5f);
  EXPECT_EQ(boxMessage(), "Do you want to exit the game?");
  ASSERT_TRUE(AudioHandler::ins) << "the menu's sound hook";
  // Counted before the answer because the hook may have heard sounds already; only the increase
  // shows that the button was heard.
  const int heard = AudioHandler::ins->heard();
  answer("No");
  seconds(0.5f);
  EXPECT_GT(AudioHandler::ins->heard(), heard) << "the answer's button sound reached the hook";
  EXPECT_EQ(AudioHandler::ins->lastHeard(), "button");
  EXPECT_FALSE(UIDialogMessage::InShowing);
  EXPECT_FALSE(engine::system::quitRequested());
  back();
  EXPECT_EQ(boxMessage(), "Do you want to exit the game?") << "asked again after No";
  answer("Yes");
  EXPECT_TRUE(engine::system::quitRequested());
}

TEST_F(FrontEndBackKey, AStrayEnterOnTheExitPromptKeepsTheGame) {
  open(Screen::menu);
  back();
  ASSERT_EQ(boxMessage(), "Do you want to exit the game?");
  world.input().tapKey(engine::Key::enter);
  seconds(0.5f);
  EXPECT_FALSE(engine::system::quitRequested()) << "Enter presses No";
  EXPECT_FALSE(UIDialogMessage::InShowing);
}

TEST_F(FrontEndBackKey, TheRulesPanelClosesFirstAndOnlyThenTheMenuAsks) {
  // For this screen openScreen leaves rulesAccepted unset, so the panel comes up over the menu
  // without a click.
  open(Screen::rules);
  ASSERT_NE(world.findByName("RulesPanel"), nullptr);
  ASSERT_TRUE(world.findByName("RulesPanel")->activeInHierarchy());
  back();
  seconds(0.2f);
  EXPECT_EQ(world.findByName("RulesPanel"), nullptr) << "the press closed the rules";
  EXPECT_FALSE(UIDialogMessage::InShowing) << "and did nothing more";
  back();
  EXPECT_EQ(boxMessage(), "Do you want to exit the game?") << "the next press asks as before";
}

TEST_F(FrontEndBackKey, TheTopmostPanelClosesFirst) {
  open(Screen::menu);
  // The update prompt over a copy of the rules the player asked for.
  world.findObjectOfType<rules>()->showRules();
  auto* check = world.findObjectOfType<checkversion>();
  ASSERT_NE(check, nullptr);
  // The pointer is read again after the press, which relies on the prompt being switched off
  // rather than destroyed when it closes.
  engine::Entity* update = check->activeupdate.get();
  ASSERT_NE(update, nullptr);
  update->setActive(true);  // as the version check does for a newer version
  step();
  back();
  EXPECT_FALSE(update->activeSelf()) << "the update prompt lies on top";
  EXPECT_EQ(rulesShown(), 1) << "the rules stay for the next press";
  back();
  seconds(0.2f);
  EXPECT_EQ(rulesShown(), 0);
  EXPECT_FALSE(UIDialogMessage::InShowing);
  back();
  EXPECT_EQ(boxMessage(), "Do you want to exit the game?");
}

TEST_F(FrontEndBackKey, AnOpenMessageBoxWaitsForAnAnswerOrItsCloseButton) {
  open(Screen::messageBox);
  // Stays empty until the callback runs, which tells "not answered yet" apart from the -1 that the
  // close button reports.
  std::optional<int> answered;
  UIDialogMessage::Show("Rate us?", "Yes,No,Later", std::string("Rating"), std::nullopt,
                        [&](int index) { answered = index; });
  seconds(0.5f);
  back();
  seconds(0.5f);
  EXPECT_EQ(boxMessage(), "Rate us?");
  EXPECT_FALSE(answered.has_value());
  UIDialogMessage::instance->ButtonExit->click();
  seconds(0.5f);
  EXPECT_FALSE(UIDialogMessage::InShowing);
  EXPECT_EQ(answered, -1);
}

TEST_F(FrontEndBackKey, TheMatchResultsWaitForOkWhichLeavesForTheMenu) {
  open(Screen::resultPlaced);
  auto* results = world.findObjectOfType<UIDialogBattleResult>();
  ASSERT_NE(results, nullptr);
  back();
  // openScreen has set the time scale to 0, so the battle stands still during these frames while
  // the interface goes on taking input.
  seconds(0.5f);
  EXPECT_TRUE(results->uibutton->activeInHierarchy()) << "the results stay";
  EXPECT_FALSE(UIDialogMessage::InShowing) << "no exit prompt over them";
  results->uibutton->get<engine::ui::Button>()->click();
  step();
  // OK leads to the loader scene first, so that is the scene to expect one frame after the click,
  // not the menu itself.
  EXPECT_EQ(world.activeSceneIndex(), kLoaderSceneIndex);
}

}  // namespace
}  // namespace kestrune::content
