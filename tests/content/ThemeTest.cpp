// The one theme of the game: the document is checked as it is read, every screen draws its
// colours and type sizes from it, and every button of every screen is reached and pressed with
// keys alone (Tab, the arrows, Enter; Escape goes back).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/FrontEndScreens.h"
#include "content/Theme.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/input/Input.h"
#include "engine/render/NullRenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/system/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "frontend/UIDialogMessage.h"
#include "frontend/closeOnBack.h"
#include "frontend/robotInfoScript.h"

namespace kestrune::content {
namespace {

using engine::Entity;
using engine::Key;
namespace ui = engine::ui;
using screens::Screen;

// ---- the document -----------------------------------------------------------------------------

std::string document(const std::string& palette, const std::string& enemy = "[0.9, 0.2, 0.1, 1]") {
  return R"({"palette": )" + palette + R"(,
    "teams": {"player": {"normal": [0, 0, 1, 1], "colourBlind": [0, 0.4, 0.7, 1]},
              "enemy": {"normal": )" + enemy + R"(, "colourBlind": [0.9, 0.6, 0, 1]},
              "idle": {"normal": [0.8, 0.8, 0.8, 1], "colourBlind": [0.8, 0.8, 0.8, 1]}},
    "type": {"body": 22}, "spacing": {"unit": 8}, "corners": {"radius": 12, "small": 6},
    "button": {"normal": [0, 0, 1, 1], "primary": [1, 0.7, 0, 1], "hover": [1, 1, 1, 0.1],
               "pressedTint": [0.8, 0.8, 0.8, 1], "focusRing": [1, 1, 0, 1], "disabled": [0, 0, 0, 0.5],
               "text": [1, 1, 1, 1], "primaryText": [0, 0, 0, 1]}})";
}

TEST(ThemeDocument, IsCheckedAsItIsRead) {
  const engine::Result<Theme> parsed = Theme::parse(document(R"({"panel": [0.1, 0.2, 0.3, 1]})"));
  ASSERT_TRUE(parsed) << parsed.error();
  const Theme& good = *parsed;
  EXPECT_EQ(good.colour("panel"), glm::vec4(0.1f, 0.2f, 0.3f, 1.0f));
  EXPECT_EQ(good.fontSize("body"), 22.0f);
  EXPECT_EQ(good.space(2), 16.0f);
  EXPECT_EQ(good.team(Team::enemy, true), glm::vec4(0.9f, 0.6f, 0.0f, 1.0f));
  EXPECT_TRUE(good.holds({0.1f, 0.2f, 0.3f, 0.25f})) << "a palette colour at any opacity";
  EXPECT_TRUE(good.holds({0.8f, 0.8f, 0.8f, 1.0f})) << "the idle team colour";
  EXPECT_FALSE(good.holds({0.5f, 0.2f, 0.3f, 1.0f}));
#if defined(KESTRUNE_ASSERTS)
  EXPECT_DEATH((void)good.colour("pannel"), "no colour") << "a typo fails at once";
  EXPECT_DEATH((void)good.fontSize("huge"), "no type size");
#endif

  struct Bad {
    const char* what;
    std::string text;
  };
  const std::vector<Bad> bad = {
      {"not JSON", "{"},
      {"no palette", R"({"teams": {}})"},
      {"three channels", document(R"({"panel": [0.1, 0.2, 0.3]})")},
      {"a channel past 1", document(R"({"panel": [0.1, 2, 0.3, 1]})")},
      {"a team colour that is not a colour", document(R"({})", R"("red")")},
  };
  for (const Bad& b : bad) {
    const engine::Result<Theme> read = Theme::parse(b.text);
    EXPECT_FALSE(read) << b.what << " is accepted";
    EXPECT_EQ(read.error().rfind("theme: ", 0), 0u) << b.what << ": " << read.error();
  }
}

TEST(ThemeDocument, TheGamesTeamsStayApartInBothForms) {
  for (bool colourBlind : {false, true}) {
    const glm::vec4 mine = theme().team(Team::player, colourBlind);
    const glm::vec4 theirs = theme().team(Team::enemy, colourBlind);
    EXPECT_GT(glm::length(glm::vec3(mine) - glm::vec3(theirs)), 0.5f) << "colour-blind: " << colourBlind;
  }
  // The colour-blind forms avoid telling the teams by red against green alone: blue against orange.
  EXPECT_NE(theme().team(Team::enemy, true), theme().team(Team::enemy, false));
}

// ---- every screen on the theme --------------------------------------------------------------

class ScreenWorld {
 public:
  explicit ScreenWorld(glm::ivec2 window = {1280, 720}) {
    kestrune::testing::resetDialogFlags();
    world = std::make_unique<engine::World>();
    world->addSystem(std::make_unique<engine::RenderSystem>(*world, std::make_unique<engine::NullRenderDevice>(window)));
  }
  ~ScreenWorld() { kestrune::testing::resetDialogFlags(); }
  bool open(Screen screen) {
    return screens::openScreen(*world, screen, [this] { step(); });
  }
  void step() { world->step(screens::kFrame); }
  void key(Key k) {
    world->input().tapKey(k);
    step();
  }
  std::unique_ptr<engine::World> world;
};

const std::vector<Screen>& themedScreens() {
  static const std::vector<Screen> all = [] {
    std::vector<Screen> s = screens::allScreens();
    s.insert(s.end(), {Screen::tutorial, Screen::battleHud, Screen::battleMatch});
    s.insert(s.end(), screens::panelScreens().begin(), screens::panelScreens().end());
    return s;
  }();
  return all;
}

void walkDrawn(const Entity& e, const std::function<void(const Entity&)>& visit) {
  if (!e.activeInHierarchy()) return;
  visit(e);
  for (const Entity* child : e.children()) walkDrawn(*child, visit);
}

class ThemedScreen : public ::testing::TestWithParam<Screen> {};

TEST_P(ThemedScreen, DrawsOnlyTheThemesColoursAndTypeSizes) {
  ScreenWorld s;
  ASSERT_TRUE(s.open(GetParam())) << screens::nameOf(GetParam());
  int checked = 0;
  for (ui::Canvas* canvas : s.world->findObjectsOfType<ui::Canvas>()) {
    if (canvas->worldSpace) continue;  // bars and names over robots belong to the battle's looks
    walkDrawn(canvas->entity(), [&](const Entity& e) {
      for (const ui::Image* image : e.getAll<ui::Image>()) {
        if (!image->isActiveAndEnabled() || !image->sprite.empty() && image->color == glm::vec4(1.0f)) continue;
        ++checked;
        EXPECT_TRUE(theme().holds(image->color))
            << e.name() << " on " << canvas->entity().name() << ": colour " << image->color.r << ", " << image->color.g
            << ", " << image->color.b;
      }
      if (const ui::Text* text = e.get<ui::Text>(); text && text->isActiveAndEnabled()) {
        ++checked;
        EXPECT_TRUE(theme().holds(text->color)) << e.name() << " \"" << text->text << "\": text colour";
        EXPECT_TRUE(theme().holdsSize(text->fontSize)) << e.name() << " \"" << text->text << "\": size " << text->fontSize;
      }
    });
  }
  EXPECT_GT(checked, 5);
}

INSTANTIATE_TEST_SUITE_P(Screens, ThemedScreen, ::testing::ValuesIn(themedScreens()),
                         [](const auto& info) { return std::string(screens::nameOf(info.param)); });

// ---- keys alone -------------------------------------------------------------------------------

// What a player reads on a button: its caption, else its name.
std::string captionOf(const ui::Button& button) {
  if (const Entity* text = button.entity().findChild("Text")) {
    if (const auto* t = text->get<ui::Text>(); t && !t->text.empty()) return t->text;
  }
  return button.entity().name();
}

std::string focusedCaption(engine::World& world) {
  const ui::Button* b = ui::EventSystem::of(world).focusedButton();
  return b ? captionOf(*b) : "";
}

struct FocusCase {
  Screen screen;
  std::set<std::string> buttons;  // every button the screen shows, by caption
  std::string first;              // where the first key puts the focus
};

// The replay list over the menu: its first page of rows, the paging buttons and Back.
std::set<std::string> replayListButtons() {
  std::set<std::string> buttons{"<", ">", "Back"};
  for (const std::string& row : screens::sampleReplayRows()) buttons.insert(row);
  return buttons;
}

std::vector<FocusCase> focusCases() {
  return {
      {Screen::menu,
       // The text fields are reached too, read here by what they show ("Player" is the name's).
       {"PLAY", "Player", "Save", "<", ">", "Rules", "Rate", "More games", "Store page", "Link e-mail", "Username",
        "Difficulty: Normal", "Settings", "Replays"},
       "PLAY"},
      {Screen::messageBox, {"X", "Yes", "No", "Later"}, "Yes"},
      {Screen::rules, {"OK"}, "OK"},
      // Every match is recorded: "Replay" beside OK; the player's robot here fell to no robot's fire,
      // so there is no killcam.
      {Screen::resultWin, {"OK", "Replay"}, "OK"},
      {Screen::resultPlaced, {"OK", "Watch", "Replay"}, "OK"},
      {Screen::replays, replayListButtons(), screens::sampleReplayRows().front()},
      // The battle's arrows drive the robot: its HUD keeps no focus.
      {Screen::battleHud, {}, ""},
      {Screen::settingsSound, {"Sound", "Display", "Controls", "Accessibility", "<", ">", "Back (Escape)"}, "Sound"},
      {Screen::settingsDisplay, {"Sound", "Display", "Controls", "Accessibility", "<", ">", "Back (Escape)"}, "Sound"},
      {Screen::settingsControls,
       {"Sound", "Display", "Controls", "Accessibility", "W", "A", "S", "D", "P", "<", ">", "Back (Escape)"},
       "Sound"},
      {Screen::settingsAccessibility, {"Sound", "Display", "Controls", "Accessibility", "<", ">", "Back (Escape)"}, "Sound"},
      {Screen::emailDialog, {"X", "name@example.com", "Send code"}, "Send code"},
      {Screen::usernameDialog, {"X", "Your username", "Set"}, "Set"},
      {Screen::updatePrompt, {"Update", "Later"}, "Update"},
      {Screen::pause, {"Resume", "Settings", "Leave match"}, "Resume"},
      // Staying is the answer a stray Enter gives.
      {Screen::leaveQuestion, {"Leave", "Stay"}, "Stay"},
  };
}

class KeyboardFocus : public ::testing::TestWithParam<FocusCase> {};

TEST_P(KeyboardFocus, TabAndTheArrowsReachEveryButton) {
  const FocusCase& c = GetParam();
  ScreenWorld s;
  ASSERT_TRUE(s.open(c.screen));
  EXPECT_EQ(focusedCaption(*s.world), "") << "no focus is shown before a key";
  s.key(Key::tab);
  EXPECT_EQ(focusedCaption(*s.world), c.first);
  if (const ui::Button* focused = ui::EventSystem::of(*s.world).focusedButton(); focused && focused->focusLook) {
    s.step();
    EXPECT_TRUE(focused->focusLook->enabled()) << "the focus ring shows, on a paused screen too";
  }

  // Tab goes round every button and back to the first (several may share a caption).
  std::set<std::string> byTab;
  const ui::Button* firstButton = ui::EventSystem::of(*s.world).focusedButton();
  for (int i = 0; i < 100; ++i) {
    byTab.insert(focusedCaption(*s.world));
    s.key(Key::tab);
    if (ui::EventSystem::of(*s.world).focusedButton() == firstButton) break;
  }
  EXPECT_EQ(ui::EventSystem::of(*s.world).focusedButton(), firstButton) << "Tab comes round to the first button";
  byTab.erase("");
  EXPECT_EQ(byTab, c.buttons);

  // The arrows alone reach every button too: from each button reached, each arrow is tried.
  std::set<std::string> byArrows;
  std::vector<ui::Button*> todo;
  ui::EventSystem& events = ui::EventSystem::of(*s.world);
  if (ui::Button* start = events.focusedButton()) todo.push_back(start);
  std::set<ui::Button*> seen(todo.begin(), todo.end());
  while (!todo.empty()) {
    ui::Button* from = todo.back();
    todo.pop_back();
    byArrows.insert(captionOf(*from));
    for (Key arrow : {Key::left, Key::right, Key::up, Key::down}) {
      events.setFocus(from);
      s.key(arrow);
      ui::Button* to = events.focusedButton();
      if (to && seen.insert(to).second) todo.push_back(to);
    }
  }
  EXPECT_EQ(byArrows, c.buttons);
}

INSTANTIATE_TEST_SUITE_P(Screens, KeyboardFocus, ::testing::ValuesIn(focusCases()),
                         [](const auto& info) { return std::string(screens::nameOf(info.param.screen)); });

// Moves the focus with Tab to the button with this caption; false when Tab never gets there.
bool tabTo(ScreenWorld& s, const std::string& caption) {
  for (int i = 0; i < 20; ++i) {
    if (focusedCaption(*s.world) == caption) return true;
    s.key(Key::tab);
  }
  return false;
}

TEST(KeyboardPress, EnterAndSpacePressTheFocusedButtonAndEscapeGoesBack) {
  ScreenWorld s;
  ASSERT_TRUE(s.open(Screen::menu));
  const auto* info = s.world->findObjectOfType<robotInfoScript>();
  ASSERT_NE(info, nullptr);
  const std::string first = info->botname->text;
  ASSERT_TRUE(tabTo(s, ">"));
  s.key(Key::enter);
  EXPECT_NE(info->botname->text, first) << "Enter pages the robot browser";
  s.key(Key::space);
  s.key(Key::space);
  ASSERT_TRUE(tabTo(s, "<"));
  s.key(Key::enter);
  s.key(Key::enter);
  s.key(Key::enter);
  EXPECT_EQ(info->botname->text, first) << "three forward, three back";

  // The rules panel opens from the keyboard, takes the focus, and Escape closes it without
  // asking to leave the game.
  ASSERT_TRUE(tabTo(s, "Rules"));
  s.key(Key::enter);
  s.step();
  EXPECT_EQ(focusedCaption(*s.world), "OK") << "the panel over the menu takes the focus";
  s.key(Key::escape);
  s.step();
  EXPECT_FALSE(UIDialogMessage::InShowing) << "the back key closed the panel only";
  EXPECT_NE(focusedCaption(*s.world), "OK");
  s.key(Key::escape);
  s.step();
  EXPECT_TRUE(UIDialogMessage::InShowing) << "on the menu itself it asks to leave";
  EXPECT_EQ(focusedCaption(*s.world), "No") << "the prompt's safe answer";
  s.key(Key::left);
  EXPECT_EQ(focusedCaption(*s.world), "Yes");
  s.key(Key::right);
  EXPECT_EQ(focusedCaption(*s.world), "No");
  s.key(Key::enter);
  for (int i = 0; i < 30; ++i) s.step();
  EXPECT_FALSE(UIDialogMessage::InShowing);
  EXPECT_FALSE(engine::system::quitRequested());
}

// A player with only keys types into a field: the focus reaches it, Enter starts typing (the
// keys then go to the field), Enter ends it, and Tab moves on again.
TEST(KeyboardPress, AFieldIsReachedTypedIntoAndLeftByKeys) {
  ScreenWorld s;
  ASSERT_TRUE(s.open(Screen::usernameDialog));
  s.key(Key::tab);
  ASSERT_TRUE(tabTo(s, "Your username"));
  s.step();
  const engine::ui::Button* focusedField = nullptr;
  for (const engine::ui::Button* b : s.world->findObjectsOfType<engine::ui::Button>()) {
    if (b->focused) focusedField = b;
  }
  ASSERT_NE(focusedField, nullptr);
  ASSERT_TRUE(focusedField->focusLook);
  EXPECT_TRUE(focusedField->focusLook->isActiveAndEnabled()) << "the field shows the focus ring";
  s.key(Key::enter);
  s.world->input().typeText("robo_1");
  s.step();
  s.key(Key::tab);  // typing: the key stays with the field
  s.key(Key::enter);
  const auto* field = s.world->findObjectOfType<engine::ui::InputField>();
  std::string typed;
  for (const engine::ui::InputField* f : s.world->findObjectsOfType<engine::ui::InputField>()) {
    if (f->entity().activeInHierarchy() && !f->text.empty()) typed = f->text;
  }
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(typed, "robo_1");
  for (const engine::ui::InputField* f : s.world->findObjectsOfType<engine::ui::InputField>()) {
    EXPECT_FALSE(f->focused) << "Enter ended the typing";
  }
  s.key(Key::tab);
  EXPECT_NE(focusedCaption(*s.world), "robo_1") << "Tab moves on once the typing ended";
}

// The rules panel of a first start comes up by itself: the player's first Enter or Space (a
// gamepad's A arrives as Enter) presses its OK, as it would on any dialog that has the focus.
TEST(KeyboardPress, TheFirstStartsRulesPanelClosesOnTheFirstPress) {
  for (Key key : {Key::enter, Key::space}) {
    SCOPED_TRACE(engine::keyName(key));
    ScreenWorld s;
    ASSERT_TRUE(s.open(Screen::rules));
    ASSERT_TRUE(closeOnBack::anyOpen(*s.world)) << "the panel is up";
    s.key(key);
    s.step();
    EXPECT_FALSE(closeOnBack::anyOpen(*s.world)) << "one press closed the panel";
    EXPECT_EQ(s.world->findByName("RulesPanel"), nullptr);
  }
}

TEST(KeyboardPress, TheMouseStillWorksAndItsHoverShows) {
  ScreenWorld s;
  ASSERT_TRUE(s.open(Screen::menu));
  Entity* play = s.world->findByName("play");
  ASSERT_NE(play, nullptr);
  auto* button = play->get<ui::Button>();
  ASSERT_NE(button->hoverLook, nullptr);
  const glm::vec2 centre = play->get<ui::RectLayout>()->worldRect().center();
  s.world->input().pointerMove(centre);
  s.step();
  s.step();
  EXPECT_TRUE(button->hovered);
  EXPECT_TRUE(button->hoverLook->enabled()) << "the pointer resting on PLAY lights it";
  EXPECT_FALSE(button->focusLook->enabled()) << "no focus ring for the mouse";
  s.world->input().pointerMove({5.0f, 5.0f});
  s.step();
  s.step();
  EXPECT_FALSE(button->hoverLook->enabled());
}

}  // namespace
}  // namespace kestrune::content
