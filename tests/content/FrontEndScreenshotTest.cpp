// The front end's screens drawn in a real window under Xvfb with the software rasteriser, at 16:9
// and 4:3: each picture must show the screen's texts inside their rectangles and its buttons in
// their colour. The pictures stay in the build's artefacts directory.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/FrontEndScreens.h"
#include "content/UiBuilders.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/platform/VirtualDisplay.h"
#include "engine/render/CanvasScaler.h"
#include "engine/render/GlTestSupport.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "frontend/robotchanger.h"

namespace kestrune::content {
namespace {

using engine::Color;
using engine::Entity;
using engine::rendertest::countPixels;
using engine::rendertest::Region;
namespace ui = engine::ui;
using screens::Screen;

struct Shot {
  glm::ivec2 size;
  Screen screen;
};

// What each screen must show: the canvas it lies on, its texts and its buttons (by name).
struct Musts {
  const char* canvas;
  std::vector<std::string> texts;
  std::vector<std::string> buttons;
};

const std::map<Screen, Musts>& musts() {
  static const std::map<Screen, Musts> all = {
      {Screen::loader, {"levelLoader", {"caption", "loadtext"}, {}}},
      {Screen::menu,
       {"menuCanvas",
        {"botname", "bottype", "bothitpoint", "botdamage", "botdps", "botspeed", "botRange"},
        {"play", "prevBot", "nextBot", "saveName", "ratingButton", "moreGames", "storePage", "rulesButton"}}},
      {Screen::messageBox, {"messageCanvas", {"Title", "Message"}, {"Exit"}}},
      {Screen::rules, {"rules", {"title", "text"}, {"close"}}},
      {Screen::resultWin, {"dialogCanvas", {"textTitle", "value", "row0", "row4"}, {"uibutton"}}},
      {Screen::resultPlaced, {"dialogCanvas", {"textTitle", "value", "row0", "row4"}, {"uibutton", "replay"}}},
      {Screen::replays, {"replayList", {"title", "page"}, {"row0", "row5", "back"}}},
      {Screen::tutorial, {"tutorial overlay", {"tuttext"}, {}}},
  };
  return all;
}

Entity* findBelow(Entity& root, const std::string& name) {
  if (root.name() == name && root.activeInHierarchy()) return &root;
  for (Entity* child : root.children()) {
    if (Entity* found = findBelow(*child, name)) return found;
  }
  return nullptr;
}

void allBelow(Entity& root, const std::string& name, std::vector<Entity*>& out) {
  if (root.name() == name && root.activeInHierarchy()) out.push_back(&root);
  for (Entity* child : root.children()) allBelow(*child, name, out);
}

// The most frequent colour of the region, in steps of 1/16 per channel: the background there.
Color dominant(const engine::Image& image, Region r) {
  std::map<int, int> counts;
  Color best;
  int bestCount = -1;
  for (int y = std::max(0, r.y0); y < std::min(image.height, r.y1); ++y) {
    for (int x = std::max(0, r.x0); x < std::min(image.width, r.x1); ++x) {
      const Color c = image.pixelColor(x, y);
      const int key = int(c.r * 15.99f) * 256 + int(c.g * 15.99f) * 16 + int(c.b * 15.99f);
      if (++counts[key] > bestCount) {
        bestCount = counts[key];
        best = c;
      }
    }
  }
  return best;
}

float distance(const Color& a, const Color& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

class FrontEndScreenshot : public ::testing::TestWithParam<Shot> {
 protected:
  // One display for the suite, large enough for every window size under test.
  static void SetUpTestSuite() { display_ = new engine::VirtualDisplay(1920, 1080); }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }

  void SetUp() override {
    kestrune::testing::resetDialogFlags();
    if (!display_->running()) GTEST_SKIP() << "Xvfb cannot start: " << display_->error();
  }
  void TearDown() override { kestrune::testing::resetDialogFlags(); }

  // Opens the screen headless (quick), then puts a window on the world and draws it.
  void open(Screen screen) {
    ASSERT_TRUE(screens::openScreen(world, screen, [this] { world.step(screens::kFrame); })) << screens::nameOf(screen);
    std::unique_ptr<engine::RenderDevice> device;
    {
#if defined(__SANITIZE_ADDRESS__)
      __lsan::ScopedDisabler noLeakCheck;  // the GL driver's own allocations
#endif
      auto opened = engine::rendertest::openGlDevice(GetParam().size.x, GetParam().size.y);
      ASSERT_TRUE(opened) << opened.error();
      device = std::move(opened).value();
    }
    ASSERT_EQ(device->drawableSize(), GetParam().size);
    render = &static_cast<engine::RenderSystem&>(
        world.addSystem(std::make_unique<engine::RenderSystem>(world, std::move(device))));
    world.step(screens::kFrame);  // the canvases learn the window
  }

  engine::Image shoot(const std::string& name) {
    render->requestScreenshot(engine::rendertest::artifact(name));
    world.step(screens::kFrame);
    EXPECT_TRUE(render->lastScreenshot()) << render->lastScreenshot().error();
    std::optional<engine::Image> image = render->device().readPixels();
    return image ? *image : engine::Image();
  }
  std::string shotName(const std::string& what) const {
    return "frontend-" + what + "-" + std::to_string(GetParam().size.x) + "x" + std::to_string(GetParam().size.y) +
           ".png";
  }

  // The element's rectangle in window pixels (top-left origin).
  Region pixelsOf(Entity& e) {
    const ui::Canvas* canvas = nullptr;
    for (Entity* p = &e; p && !canvas; p = p->parent()) canvas = p->get<ui::Canvas>();
    const ui::Rect r = e.get<ui::RectLayout>()->worldRect();
    const ui::Rect shown = canvas->visibleRect();
    const float s = canvas->scaleFactor();
    const int height = GetParam().size.y;
    return {int((r.min.x - shown.min.x) * s + 0.5f), int(height - (r.max.y - shown.min.y) * s + 0.5f),
            int((r.max.x - shown.min.x) * s + 0.5f), int(height - (r.min.y - shown.min.y) * s + 0.5f)};
  }

  // Text pixels: they stand out from the background inside the text's rectangle.
  void expectTextDrawn(const engine::Image& image, Entity& e) {
    const Region r = pixelsOf(e);
    const Color back = dominant(image, r);
    const int drawn = countPixels(image, r, [&](const Color& c) { return distance(c, back) > 0.3f; });
    EXPECT_GT(drawn, 15) << e.name() << " \"" << e.get<ui::Text>()->text << "\" is not drawn in its rectangle";
  }
  // Most of the button's rectangle shows its image colour; the rest is its caption.
  void expectButtonVisible(const engine::Image& image, Entity& e) {
    const Region r = pixelsOf(e);
    const glm::vec4 c = e.get<ui::Image>()->color;
    const Color colour(c.r, c.g, c.b);
    const int area = (r.x1 - r.x0) * (r.y1 - r.y0);
    const int shown = countPixels(image, r, [&](const Color& p) { return engine::rendertest::near(p, colour, 0.05f); });
    EXPECT_GT(shown, area * 4 / 10) << e.name() << " is not drawn in its colour";
    // Its caption is written on it.
    if (Entity* caption = findBelow(e, "Text")) {
      if (!caption->get<ui::Text>()->text.empty()) expectTextDrawn(image, *caption);
    }
  }

  void expectScreen(const engine::Image& image, Screen screen) {
    ASSERT_EQ(image.width, GetParam().size.x);
    ASSERT_EQ(image.height, GetParam().size.y);
    const Musts& m = musts().at(screen);
    Entity* root = world.findByName(m.canvas);
    ASSERT_NE(root, nullptr) << m.canvas;
    for (const std::string& name : m.texts) {
      std::vector<Entity*> found;
      allBelow(*root, name, found);
      ASSERT_FALSE(found.empty()) << name;
      for (Entity* e : found) expectTextDrawn(image, *e);
    }
    for (const std::string& name : m.buttons) {
      Entity* e = findBelow(*root, name);
      ASSERT_NE(e, nullptr) << name;
      expectButtonVisible(image, *e);
    }
  }

  static inline engine::VirtualDisplay* display_ = nullptr;
  engine::World world;
  engine::RenderSystem* render = nullptr;
};

TEST_P(FrontEndScreenshot, TheScreenShowsItsTextsAndButtons) {
  const Screen screen = GetParam().screen;
  open(screen);
  if (HasFatalFailure()) return;
  const engine::Image image = shoot(shotName(screens::nameOf(screen)));
  expectScreen(image, screen);
  if (screen == Screen::messageBox) {
    // All three answers stand in the row, in the button colour, with their captions.
    std::vector<Entity*> answers;
    for (Entity* b : world.findByName("Buttons")->children()) {
      if (b->activeInHierarchy() && !b->destroyPending()) answers.push_back(b);
    }
    ASSERT_EQ(answers.size(), 3u);
    for (Entity* b : answers) expectButtonVisible(image, *b);
  }
  if (screen == Screen::loader) {
    // The bar has moved on: its colour is drawn.
    Entity* bar = world.findByName("progressbar");
    const glm::vec4 c = bar->get<ui::Image>()->color;
    EXPECT_GT(countPixels(image, pixelsOf(*bar),
                          [&](const Color& p) { return engine::rendertest::near(p, Color(c.r, c.g, c.b), 0.06f); }),
              50);
  }
}

// The robot browser: the next button pressed with the pointer where it is drawn pages to the
// next robot, and its stat texts are written and drawn. A button held down is drawn darker.
class RobotBrowserScreenshot : public FrontEndScreenshot {};

TEST_P(RobotBrowserScreenshot, PagesOnAPointerPressAndAHeldButtonShowsThePress) {
  open(Screen::menu);
  if (HasFatalFailure()) return;
  robotchanger* browser = world.findObjectOfType<robotchanger>();
  ASSERT_NE(browser, nullptr);
  const std::string first = world.findByName("botname")->get<ui::Text>()->text;
  Entity& next = *world.findByName("nextBot");
  const Region r = pixelsOf(next);
  // Through the same conversion the window's event pump uses.
  const glm::vec2 pixel{(r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f};
  world.input().tap(engine::CanvasScaler{}.screenToLayout(pixel, glm::vec2(GetParam().size)));
  world.step(screens::kFrame);
  EXPECT_EQ(browser->current(), 1);
  const engine::Image image = shoot(shotName("robot-browser"));
  EXPECT_NE(world.findByName("botname")->get<ui::Text>()->text, first);
  expectScreen(image, Screen::menu);
  // The robot itself is drawn between the paging buttons, over the menu camera's background.
  const Region prev = pixelsOf(*world.findByName("prevBot"));
  const Region between{prev.x1, prev.y0, r.x0, prev.y1};
  const int robot = countPixels(image, between, [&](const Color& c) {
    return distance(c, Color(0.1f, 0.1f, 0.12f)) > 0.3f;
  });
  EXPECT_GT(robot, (between.x1 - between.x0) * (between.y1 - between.y0) / 10) << "the browser's robot";

  // A finger held on PLAY shows at once: the button is drawn darker until it is let go.
  Entity& play = *world.findByName("play");
  const Region playPixels = pixelsOf(play);
  const glm::vec2 onPlay{(playPixels.x0 + playPixels.x1) * 0.5f, (playPixels.y0 + playPixels.y1) * 0.5f};
  world.input().pointerDown(engine::CanvasScaler{}.screenToLayout(onPlay, glm::vec2(GetParam().size)));
  world.step(screens::kFrame);
  const engine::Image held = shoot(shotName("button-pressed"));
  const glm::vec4 kButtonColour = theme().button.primary;  // PLAY is the menu's main action
  const glm::vec4 tinted = kButtonColour * play.get<ui::Button>()->pressedTint;
  const int area = (playPixels.x1 - playPixels.x0) * (playPixels.y1 - playPixels.y0);
  auto count = [&](const engine::Image& picture, const glm::vec4& c) {
    return countPixels(picture, playPixels,
                       [&](const Color& p) { return engine::rendertest::near(p, Color(c.r, c.g, c.b), 0.03f); });
  };
  EXPECT_GT(count(held, tinted), area / 2) << "pressed colour";
  EXPECT_LT(count(held, kButtonColour), area / 20) << "not the resting colour while held";
  // Let go away from the button: no click, the resting colour is back.
  world.input().pointerUp(engine::CanvasScaler{}.screenToLayout({5.0f, 5.0f}, glm::vec2(GetParam().size)));
  const engine::Image released = shoot(shotName("button-released"));
  EXPECT_GT(count(released, kButtonColour), area / 2);
  EXPECT_FALSE(UIDialogMessage::isModalShow) << "released outside: the loader did not open for a battle";
}

std::vector<Shot> shots() {
  std::vector<Shot> all;
  for (glm::ivec2 size : {glm::ivec2(1280, 720), glm::ivec2(1024, 768)}) {
    for (Screen screen : screens::allScreens()) all.push_back({size, screen});
    all.push_back({size, screens::kTutorialScreen});
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(Windows, FrontEndScreenshot, ::testing::ValuesIn(shots()),
                         [](const ::testing::TestParamInfo<Shot>& info) {
                           return screens::caseName(info.param.screen, info.param.size.x, info.param.size.y);
                         });
INSTANTIATE_TEST_SUITE_P(Windows, RobotBrowserScreenshot,
                         ::testing::Values(Shot{{1280, 720}, Screen::menu}, Shot{{1024, 768}, Screen::menu}),
                         [](const ::testing::TestParamInfo<Shot>& info) {
                           return std::to_string(info.param.size.x) + "x" + std::to_string(info.param.size.y);
                         });

}  // namespace
}  // namespace kestrune::content
