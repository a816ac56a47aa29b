// Every screen of the front end laid out for the window sizes players have (16:9 and 4:3): the
// elements a player reads or presses lie inside the screen and none covers another, except where
// one is part of the other (a button's caption) or lies on a dialog over the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "content/FrontEndScreens.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/render/NullRenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextRasterizer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"

namespace kestrune::content {
namespace {

using engine::Entity;
namespace ui = engine::ui;
using screens::Screen;

constexpr float kTolerance = 0.5f;  // canvas units

struct Element {
  const Entity* entity;
  ui::Rect rect;
  bool text;
};

bool isAncestor(const Entity& maybeParent, const Entity& e) {
  for (const Entity* p = e.parent(); p; p = p->parent()) {
    if (p == &maybeParent) return true;
  }
  return false;
}

bool overlaps(const ui::Rect& a, const ui::Rect& b) {
  return a.min.x < b.max.x - kTolerance && b.min.x < a.max.x - kTolerance && a.min.y < b.max.y - kTolerance &&
         b.min.y < a.max.y - kTolerance;
}

std::string describe(const Element& e) {
  std::ostringstream s;
  s << e.entity->name() << " [" << e.rect.min.x << "," << e.rect.min.y << " .. " << e.rect.max.x << "," << e.rect.max.y
    << "]";
  return s.str();
}

// What a player sees of the canvas: pressable elements and texts with something written.
void collect(const Entity& entity, std::vector<Element>& out) {
  if (!entity.activeInHierarchy() || entity.destroyPending()) return;
  if (const auto* layout = entity.get<ui::RectLayout>()) {
    const auto live = [](const engine::Component* c) { return c && c->isActiveAndEnabled(); };
    const bool pressable = live(entity.get<ui::Button>()) || live(entity.get<ui::InputField>()) ||
                           live(entity.get<ui::Joystick>());
    const ui::Text* text = entity.get<ui::Text>();
    const bool written = live(text) && !text->text.empty() && text->color.a * text->groupAlpha() > 0.01f;
    if (pressable || written) out.push_back({&entity, layout->worldRect(), !pressable});
  }
  for (const Entity* child : entity.children()) collect(*child, out);
}

struct Window {
  glm::ivec2 size;
  Screen screen;
};

class FrontEndLayout : public ::testing::TestWithParam<Window> {
 protected:
  void SetUp() override { reset(); }
  // A fresh world drawn by the null renderer at the window size under test.
  void reset() {
    kestrune::testing::resetDialogFlags();
    world_.reset();
    world_ = std::make_unique<engine::World>();
    auto device = std::make_unique<engine::NullRenderDevice>(GetParam().size);
    world_->addSystem(std::make_unique<engine::RenderSystem>(*world_, std::move(device)));
  }
  void TearDown() override { kestrune::testing::resetDialogFlags(); }

  void open(Screen screen) {
    ASSERT_TRUE(screens::openScreen(world(), screen, [this] { world().step(screens::kFrame); }))
        << screens::nameOf(screen);
  }

  // Measured with the font the renderer draws with (canvas units at the reference scale): no word
  // is broken across lines, and the lines the text wraps into fit the rectangle's height.
  void expectTextFits(const ui::Text& text, const Element& e) {
    static auto opened = engine::TextRasterizer::open();
    if (!opened) {
      ADD_FAILURE() << "the fonts cannot be loaded: " << opened.error();
      return;
    }
    engine::TextRasterizer& fonts = **opened;
    const int size = int(text.fontSize + 0.5f);
    const float width = e.rect.size().x;
    const float lineHeight = float(fonts.measure("Ag", size, text.bold).y);
    int lines = 0;
    std::istringstream paragraphs(text.text);
    for (std::string paragraph; std::getline(paragraphs, paragraph);) {
      if (!text.wrap) {
        EXPECT_LE(float(fonts.measure(paragraph, size, text.bold).x), width + kTolerance)
            << describe(e) << ": \"" << paragraph << "\" is wider than its rectangle";
        ++lines;
        continue;
      }
      // Greedy wrapping, as the rasteriser does it.
      std::istringstream words(paragraph);
      std::string line;
      int paragraphLines = 1;
      for (std::string word; words >> word;) {
        EXPECT_LE(float(fonts.measure(word, size, text.bold).x), width + kTolerance)
            << describe(e) << ": the word \"" << word << "\" is broken across lines";
        const std::string longer = line.empty() ? word : line + " " + word;
        if (!line.empty() && float(fonts.measure(longer, size, text.bold).x) > width) {
          ++paragraphLines;
          line = word;
        } else {
          line = longer;
        }
      }
      lines += paragraphLines;
    }
    EXPECT_LE(float(lines) * lineHeight, e.rect.size().y + kTolerance)
        << describe(e) << ": \"" << text.text << "\" needs " << lines << " lines";
  }

  // Walks every screen-space canvas; returns the names of the elements checked.
  std::vector<std::string> expectLaidOut() {
    std::vector<std::string> checked;
    for (ui::Canvas* canvas : world().findObjectsOfType<ui::Canvas>()) {
      if (canvas->worldSpace || !canvas->entity().activeInHierarchy()) continue;
      // A canvas of a scene still loading in the background is not drawn yet. The battle's HUD
      // (under the result dialog) keeps the reference rectangle and is not the front end's.
      if (canvas->screenPixels == glm::vec2(0.0f) || !canvas->fitScreen) continue;
      // During the drop-in the result dialog waits off screen for the match's end.
      const bool inBattle = GetParam().screen == Screen::battleHud || GetParam().screen == Screen::battleCountdown ||
                            GetParam().screen == Screen::battleMatch;
      if (inBattle && canvas->entity().name() == "dialogCanvas") continue;
      EXPECT_EQ(canvas->screenPixels, glm::vec2(GetParam().size)) << "the renderer lays the canvas out for its window";
      const ui::Rect screen = canvas->visibleRect();
      std::vector<Element> elements;
      for (const Entity* child : canvas->entity().children()) collect(*child, elements);
      for (const Element& e : elements) checked.push_back(e.entity->name());
      for (size_t i = 0; i < elements.size(); ++i) {
        const Element& a = elements[i];
        EXPECT_TRUE(a.rect.min.x >= screen.min.x - kTolerance && a.rect.min.y >= screen.min.y - kTolerance &&
                    a.rect.max.x <= screen.max.x + kTolerance && a.rect.max.y <= screen.max.y + kTolerance)
            << canvas->entity().name() << ": " << describe(a) << " leaves the screen";
        if (a.text) expectTextFits(*a.entity->get<ui::Text>(), a);
        for (size_t j = i + 1; j < elements.size(); ++j) {
          const Element& b = elements[j];
          if (isAncestor(*a.entity, *b.entity) || isAncestor(*b.entity, *a.entity)) continue;
          EXPECT_FALSE(overlaps(a.rect, b.rect)) << canvas->entity().name() << ": " << describe(a) << " overlaps "
                                                 << describe(b);
        }
      }
    }
    return checked;
  }

  engine::World& world() { return *world_; }
  std::unique_ptr<engine::World> world_;
};

TEST_P(FrontEndLayout, TheScreenFitsTheWindowWithoutOverlaps) {
  open(GetParam().screen);
  if (HasFatalFailure()) return;
  const std::vector<std::string> checked = expectLaidOut();
  // What a player must find on each screen was among what the walk checked.
  const std::map<Screen, std::vector<std::string>> musts = {
      {Screen::loader, {"caption", "loadtext"}},
      {Screen::menu, {"play", "prevBot", "nextBot", "botname", "botRange", "playerName", "saveName", "ratingButton",
                      "moreGames", "storePage", "rulesButton", "replaysButton"}},
      {Screen::messageBox, {"Title", "Message", "Exit", "play"}},
      {Screen::rules, {"title", "text", "close", "play"}},
      {Screen::resultWin, {"textTitle", "caption", "value", "row0", "row4", "uibutton"}},
      {Screen::resultPlaced, {"textTitle", "caption", "value", "row0", "row4", "uibutton", "replay"}},
      {Screen::replays, {"title", "row0", "row5", "previous", "page", "next", "back"}},
      {Screen::battleHud, {"joystickMove", "joystickWeapon", "start", "caption", "text"}},
      {Screen::battleCountdown, {"joystickMove", "joystickWeapon", "timer", "text"}},
      {Screen::battleMatch, {"joystickMove", "joystickWeapon", "kills", "killsCaption"}},
  };
  for (const std::string& name : musts.at(GetParam().screen)) {
    EXPECT_NE(std::find(checked.begin(), checked.end(), name), checked.end()) << name << " was not walked";
  }
  RecordProperty("elements", int(checked.size()));
}

class MenuAnchors : public FrontEndLayout {};

TEST_P(MenuAnchors, EdgeAnchoredElementsFollowTheScreensEdges) {
  open(Screen::menu);
  const ui::Canvas* canvas = world().findByName("menuCanvas")->get<ui::Canvas>();
  const ui::Rect screen = canvas->visibleRect();
  // The profile panel keeps its margin to the top-left corner, the rating button to the
  // bottom-right one, whatever the aspect.
  const ui::Rect profile = world().findByName("profilePanel")->get<ui::RectLayout>()->worldRect();
  EXPECT_NEAR(profile.min.x - screen.min.x, 20.0f, 0.01f);
  EXPECT_NEAR(screen.max.y - profile.max.y, 20.0f, 0.01f);
  const ui::Rect rate = world().findByName("ratingButton")->get<ui::RectLayout>()->worldRect();
  EXPECT_NEAR(screen.max.x - rate.max.x, 20.0f, 0.01f);
  EXPECT_NEAR(rate.min.y - screen.min.y, 30.0f, 0.01f);
  // The browser's robot is shown without its battle bars and name over the menu.
  for (const ui::Canvas* c : world().findObjectsOfType<ui::Canvas>()) {
    EXPECT_FALSE(c->worldSpace) << c->entity().name() << " is shown in the menu";
  }
  // The layout keeps the reference scaling: the screen is as high as the reference at most
  // by the blend of the two ratios, and a 16:9 window shows the reference exactly.
  const glm::vec2 size = screen.size();
  EXPECT_NEAR(size.x / size.y, float(GetParam().size.x) / float(GetParam().size.y), 1e-3f);
  if (GetParam().size.x * 9 == GetParam().size.y * 16) {
    EXPECT_NEAR(size.x, 1280.0f, 0.01f);
    EXPECT_NEAR(size.y, 720.0f, 0.01f);
  }
}

std::vector<Window> windows() {
  std::vector<Window> all;
  for (glm::ivec2 size : {glm::ivec2(1280, 720), glm::ivec2(1920, 1080), glm::ivec2(1024, 768)}) {
    for (Screen screen : screens::allScreens()) all.push_back({size, screen});
    for (Screen screen : {Screen::battleHud, Screen::battleCountdown, Screen::battleMatch}) all.push_back({size, screen});
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(Windows, FrontEndLayout, ::testing::ValuesIn(windows()),
                         [](const ::testing::TestParamInfo<Window>& info) {
                           return screens::caseName(info.param.screen, info.param.size.x, info.param.size.y);
                         });
INSTANTIATE_TEST_SUITE_P(Windows, MenuAnchors,
                         ::testing::Values(Window{{1280, 720}, Screen::menu}, Window{{1920, 1080}, Screen::menu},
                                           Window{{1024, 768}, Screen::menu}),
                         [](const ::testing::TestParamInfo<Window>& info) {
                           return std::to_string(info.param.size.x) + "x" + std::to_string(info.param.size.y);
                         });

}  // namespace
}  // namespace kestrune::content
