/*
 * Drives the small menu prompts against a live message box: the exit question, the rules panel,
 * the rating request, the store links and the player's name. A test puts the component under test
 * on an entity of the fixture's world, presses back, clicks or calls a handler, then reads the
 * box, the preferences or the recorded links. No link is really opened, because the fixture
 * replaces the system launcher with one that notes what it is given. Launcher, scheme query and
 * application identifier live outside the world, so whatever a test changes there has to be put
 * back for the next one.
 */
#include "DialogFixture.h"

#include <algorithm>

#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/prefs/Prefs.h"
#include "engine/system/UrlOpener.h"
#include "engine/ui/InputField.h"
#include "frontend/exitgame.h"
#include "frontend/moreapps.h"
#include "frontend/ratingScript.h"
#include "frontend/rules.h"
#include "frontend/saveplayerName.h"

namespace kestrune::testing {
namespace {

// Message box plus a launcher that records links instead of opening them.
class Prompts : public DialogFixture {
 protected:
  Prompts() {
    // The link is expected at position 1 of the argument list, and at() throws if it is absent.
    // Returning true reports the link as opened, so the code under test takes its success path.
    engine::system::setLauncher([this](const std::vector<std::string>& argv) {
      opened.push_back(argv.at(1));
      return true;
    });
  }
  ~Prompts() override {
    // The launcher holds a pointer to this fixture and must be dropped before the fixture is gone.
    // The identifier is reset because one test renames it while others expect com.kestrune.game.
    engine::system::setLauncher(nullptr);
    engine::system::setApplicationIdentifier(engine::system::kDefaultApplicationIdentifier);
  }
  UIDialogMessage& box = spawnMessageBox();
  std::vector<std::string> opened;

  // Follows the order of the answer buttons, so {"Yes", "No"} means clickAnswer with 0 says yes
  // and with 1 says no.
  std::vector<std::string> captions() const {
    std::vector<std::string> result;
    for (Entity* b : answerButtons(box)) result.push_back(caption(*b));
    return result;
  }
};

TEST_F(Prompts, BackKeyWithNothingOpenAsksToExit) {
  world.createEntity("exit").add<exitgame>();
  pressBack();
  ASSERT_TRUE(UIDialogMessage::InShowing);
  EXPECT_EQ(box.Message->text, "Do you want to exit the game?");
  EXPECT_EQ(box.Title->text, "Exit");
  EXPECT_EQ(captions(), (std::vector<std::string>{"Yes", "No"}));

  clickAnswer(box, 1);  // "No"
  EXPECT_FALSE(engine::system::quitRequested());
  // Gives the closing animation time to end and switch the box off, so the second press starts
  // with nothing open.
  seconds(0.5f);
  EXPECT_FALSE(box.entity().activeSelf());

  pressBack();  // asks again
  ASSERT_TRUE(UIDialogMessage::InShowing);
  clickAnswer(box, 0);  // "Yes"
  EXPECT_TRUE(engine::system::quitRequested());
}

TEST_F(Prompts, BackKeyWhileSomethingIsOpenDoesNotAskToExit) {
  world.createEntity("exit").add<exitgame>();
  // An open message box (shown, and one only an answer may end), and a modal dialog that stays.
  UIDialogMessage::Show("Hello", "ok", std::nullopt);
  seconds(0.3f);
  pressBack();
  // The exit question would use this same box and overwrite its text, so an unchanged message
  // shows that the press asked nothing.
  EXPECT_EQ(box.Message->text, "Hello");
  UIDialogMessage::Hide();

  UIDialogMessage::Show("Wait", "ok", std::nullopt, std::nullopt, nullptr, /*nothide=*/true);
  seconds(0.3f);
  pressBack();
  EXPECT_EQ(box.Message->text, "Wait");
  clickAnswer(box, 0);
  seconds(0.5f);

  // With donthideme the dialog is open both before and after the press, unlike a dialog that the
  // press itself closes. The message box has ended by now, so InShowing could only come from the
  // exit prompt.
  UIDialogBase& modal = spawnDialog(/*donthideme=*/true);
  modal.ShowProcess();
  seconds(0.3f);
  pressBack();
  EXPECT_FALSE(UIDialogMessage::InShowing);
  EXPECT_TRUE(visible(modal));
  EXPECT_FALSE(engine::system::quitRequested());
}

TEST_F(Prompts, ABackPressThatClosesADialogDoesNotAlsoAskToExit) {
  // The dialog is created first, so it sees the press before the exit prompt does.
  UIDialogBase& dialog = spawnDialog();
  world.createEntity("exit").add<exitgame>();
  dialog.ShowProcess();
  seconds(0.3f);
  pressBack();
  // The dialog has already cleared the modal flag within this press. An exit prompt that looked at
  // the flag alone would find nothing open and ask at once.
  EXPECT_FALSE(UIDialogMessage::isModalShow);
  EXPECT_FALSE(UIDialogMessage::InShowing) << "one press, one action";
  seconds(0.5f);
  pressBack();
  EXPECT_TRUE(UIDialogMessage::InShowing) << "the next press asks";
  EXPECT_EQ(box.Message->text, "Do you want to exit the game?");
}

TEST_F(Prompts, RulesAreShownAtTheFirstStartOnlyAndAgainOnRequest) {
  // The offset of 12 is a marker: copies made from the template must still carry it under their
  // new parent.
  Template panel{"RulesPanel", [](Entity& root) {
                   root.add<ui::RectLayout>();
                   root.transform().setLocalPosition({0.0f, 12.0f, 0.0f});
                 }};
  // The holder stays inactive until rulesfab is set, so the component does not start up half
  // configured. Its Panel child also starts hidden, which makes showing it visible to the test.
  auto spawnRules = [&] {
    Entity& holder = world.createEntity("Rules");
    holder.setActive(false);
    holder.createChild("Panel").setActive(false);
    holder.add<rules>().rulesfab = &panel;
    holder.setActive(true);
    return &holder;
  };
  Entity* first = spawnRules();
  EXPECT_TRUE(first->child(0)->activeSelf()) << "shown at the very first start";
  // The preference is written when the panel appears, not when it is closed. A player who quits
  // with the panel open still counts as having seen it.
  EXPECT_EQ(world.prefs().getInt("rulesAccepted", 0), 1) << "stored at once";

  Entity* later = spawnRules();  // the next start, the panel never closed
  // At a later start the panel is removed, not just left hidden, and the frame lets that removal
  // take effect.
  world.step(kFrame);
  EXPECT_TRUE(later->children().empty());

  later->get<rules>()->showRules();
  later->get<rules>()->showRules();
  ASSERT_EQ(later->children().size(), 2u) << "each request adds a copy";
  for (Entity* copy : later->children()) {
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_EQ(copy->transform().localPosition(), glm::vec3(0.0f, 12.0f, 0.0f));
  }
}

TEST_F(Prompts, RatingRequestIsFollowedOnceAndThenGoneForGood) {
  Entity& button = world.createEntity("RateButton");
  auto& rating = button.add<ratingScript>();
  EXPECT_EQ(rating.marketurl, "bazaar://details?id=com.kestrune.game");

  rating.onClickRating();
  EXPECT_EQ(box.Message->text, "If you like this game please rate it");
  EXPECT_EQ(box.Title->text, "Rate");
  EXPECT_EQ(captions(), std::vector<std::string>{"Rate"});
  box.ButtonExit->click();  // closed without rating: -1
  world.step(kFrame);
  EXPECT_TRUE(opened.empty());
  // Closing the box leaves no trace in the preferences, so the request can be made again below.
  EXPECT_FALSE(world.prefs().hasKey("rated"));
  EXPECT_FALSE(button.destroyPending());

  seconds(0.5f);
  rating.onClickRating();
  world.step(kFrame);
  clickAnswer(box, 0);
  EXPECT_EQ(opened, std::vector<std::string>{"bazaar://details?id=com.kestrune.game"});
  EXPECT_EQ(world.prefs().getInt("rated", 0), 1);
  world.step(kFrame);
  EXPECT_EQ(world.findByName("RateButton"), nullptr);

  // A new button over the same preferences stands for the next start of the game: it finds "rated"
  // stored and removes itself without a click.
  world.createEntity("RateButtonNextStart").add<ratingScript>();
  world.step(kFrame);
  EXPECT_EQ(world.findByName("RateButtonNextStart"), nullptr);
}

TEST_F(Prompts, StoreLinksUseTheApplicationIdentifierAtTheMomentOfTheClick) {
  auto& links = world.createEntity("More").add<moreapps>();
  links.OnClickMoreApps();
  links.OnClickRate();
  engine::system::setApplicationIdentifier("org.example.renamed");
  // The same component is clicked again after the rename. A link built once at creation would
  // still name com.kestrune.game.
  links.OnClickRate();
  EXPECT_EQ(opened, (std::vector<std::string>{"market://search?q=pub:Lumbrisk", "market://details?id=com.kestrune.game",
                                              "market://details?id=org.example.renamed"}));
}

// A desktop opens web pages but knows nothing of the store's own scheme: the links go to the
// store's web site; where nothing opens even that, the player reads one line saying so.
TEST_F(Prompts, StoreLinksFallBackToTheStoresWebPageAndSaySoWhenNothingOpens) {
  struct Case {
    const char* what;
    std::vector<std::string> openable;  // schemes the system has a program for
    std::vector<std::string> opened;
    bool told;
  };
  const std::string web = "https://store.example/";
  const std::vector<Case> cases = {
      {"a phone", {"market", "bazaar", "https"}, {"market://search?q=pub:Lumbrisk", "market://details?id=com.kestrune.game"}, false},
      {"a desktop", {"https"}, {web + "search?q=pub:Lumbrisk", web + "details?id=com.kestrune.game"}, false},
      {"nothing at all", {}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    opened.clear();
    // The query refers to this pass's case, so it is valid only until the loop moves on; the next
    // pass or the line after the loop replaces it.
    engine::system::setSchemeQuery([&c](std::string_view scheme) {
      return std::find(c.openable.begin(), c.openable.end(), scheme) != c.openable.end();
    });
    auto& links = world.createEntity("More").add<moreapps>();
    links.storeWebBase = web;
    links.OnClickMoreApps();
    links.OnClickRate();
    world.step(kFrame);
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(UIDialogMessage::InShowing, c.told);
    if (c.told) {
      EXPECT_EQ(box.Message->text, "No program here can open the store.");
      EXPECT_EQ(box.Title->text, "Store");
      EXPECT_EQ(captions(), std::vector<std::string>{"ok"});
      // The box must be closed and faded before the next prompt uses it.
      UIDialogMessage::Hide();
      seconds(0.5f);
    }
  }

  // The rating link (its own store's scheme) the same way, on a desktop.
  opened.clear();
  engine::system::setSchemeQuery([](std::string_view scheme) { return scheme == "https"; });
  auto& rating = world.createEntity("Rate").add<ratingScript>();
  rating.storeWebBase = web;
  rating.onClickRating();
  world.step(kFrame);
  clickAnswer(box, 0);
  EXPECT_EQ(opened, std::vector<std::string>{web + "details?id=com.kestrune.game"});
  // The destructor of Prompts does not reset the query, so it is done here; otherwise later tests
  // would run as a desktop.
  engine::system::setSchemeQuery(nullptr);
}

TEST_F(Prompts, PlayerNameIsLoadedAndSavedAsTyped) {
  struct Case {
    std::optional<std::string> stored;
    std::string shownInField;
    std::string typed;
  };
  // With nothing stored the field keeps its own text. A stored empty string counts as a name and
  // clears the field. The typed values cover a plain name, an empty one and one with outer spaces,
  // which must not be trimmed.
  for (const Case& c : {Case{std::nullopt, "placeholder text", "Rusty"}, Case{std::string("Bolt"), "Bolt", ""},
                        Case{std::string(""), "", "  Spaced  "}}) {
    world.prefs().deleteAll();
    if (c.stored) world.prefs().setString("playerName", *c.stored);
    Entity& holder = world.createEntity("Name");
    auto& field = holder.add<ui::InputField>();
    field.text = "placeholder text";
    auto& saver = holder.add<saveplayerName>();
    saver.playerNameInput = &field;
    // The stored name is loaded in the component's first frame, so the field has to be connected
    // before this step.
    world.step(kFrame);
    EXPECT_EQ(field.text, c.shownInField);
    field.setText(c.typed);
    saver.OnSaveName();
    ASSERT_TRUE(world.prefs().hasKey("playerName"));
    EXPECT_EQ(world.prefs().getString("playerName", "Player"), c.typed) << "stored unchanged, also when empty";
    world.destroy(holder);
    world.step(kFrame);
  }
}

}  // namespace
}  // namespace kestrune::testing
