// The UI at the window's real size: root elements are laid out in what the screen shows, clicks
// given in window pixels land on the element drawn there at any size and aspect, also on canvases
// of another reference resolution, and a pressed button shows it in its image's colour.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/CanvasScaler.h"
#include "engine/render/NullRenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"

namespace engine::ui {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class CanvasScreen : public ::testing::TestWithParam<glm::ivec2> {
 protected:
  void SetUp() override {
    world.addSystem(std::make_unique<RenderSystem>(world, std::make_unique<NullRenderDevice>(GetParam())));
  }
  glm::vec2 screen() const { return glm::vec2(GetParam()); }
  float scale() const { return CanvasScaler{}.scaleFactor(screen()); }  // pixels per default unit

  Entity& canvas(const std::string& name, int order, glm::vec2 reference = Canvas::kDefaultReference) {
    Entity& e = world.createEntity(name);
    auto& c = e.add<Canvas>();
    c.sortingOrder = order;
    c.referenceResolution = reference;
    c.fitScreen = true;
    return e;
  }
  // An element anchored at `anchor` of the screen with its pivot there, offset and sized in units.
  Entity& element(Entity& parent, const std::string& name, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size) {
    Entity& e = parent.createChild(name);
    auto& layout = e.add<RectLayout>();
    layout.anchorMin = layout.anchorMax = layout.pivot = anchor;
    layout.sizeDelta = size;
    layout.setAnchoredPosition(offset);
    e.add<Image>().color = {0.2f, 0.4f, 0.8f, 1.0f};
    return e;
  }
  Button& button(Entity& e, const std::string& tag) {
    auto& b = e.add<Button>();
    b.addListener([this, tag] { clicks.push_back(tag); });
    return b;
  }
  // Window pixels (top-left origin) to what the platform layer gives Input.
  glm::vec2 toPointer(glm::vec2 pixel) const { return CanvasScaler{}.screenToLayout(pixel, screen()); }
  void press(glm::vec2 pixel) {
    world.input().pointerDown(toPointer(pixel));
    world.step(kFrame);
  }
  void release(glm::vec2 pixel) {
    world.input().pointerUp(toPointer(pixel));
    world.step(kFrame);
  }
  void tap(glm::vec2 pixel) {
    world.input().tap(toPointer(pixel));
    world.step(kFrame);
  }

  World world;
  std::vector<std::string> clicks;
};

TEST_P(CanvasScreen, ClicksInWindowPixelsLandWhereTheElementsAreDrawn) {
  Entity& hud = canvas("hud", 0);
  // Corner buttons: 10 units from the screen's edges, 100 x 50 units.
  button(element(hud, "topRight", {1, 1}, {-10, -10}, {100, 50}), "topRight");
  button(element(hud, "bottomLeft", {0, 0}, {10, 10}, {100, 50}), "bottomLeft");
  // Two overlapping buttons in the middle: the later sibling is drawn on top.
  button(element(hud, "under", {0.5f, 0.5f}, {-40, 0}, {200, 100}), "under");
  button(element(hud, "over", {0.5f, 0.5f}, {40, 0}, {200, 100}), "over");
  // A canvas of half the reference, drawn above: its panel in the lower middle of the screen,
  // over the middle buttons' lower halves.
  Entity& small = canvas("small", 5, Canvas::kDefaultReference * 0.5f);
  button(element(small, "smallPanel", {0.5f, 0.0f}, {0, 40}, {100, 120}), "small");
  world.step(kFrame);  // drawn once: the canvases know their window

  const glm::vec2 w = screen();
  const float s = scale();
  struct Case {
    const char* name;
    glm::vec2 pixel;  // top-left origin
    const char* clicked;
  };
  const std::vector<Case> cases = {
      {"top-right corner button", {w.x - 60 * s, 35 * s}, "topRight"},
      {"bottom-left corner button", {60 * s, w.y - 35 * s}, "bottomLeft"},
      {"overlap of the middle buttons: the later one", {w.x / 2, w.y / 2 - 30 * s}, "over"},
      {"only the earlier middle button", {w.x / 2 - 120 * s, w.y / 2 - 30 * s}, "under"},
      // The half-reference canvas: 40 of its units (80 default units) above the bottom.
      {"the canvas above, at its own scale", {w.x / 2, w.y - 100 * s}, "small"},
      {"just outside the top-right button", {w.x - 5 * s, 35 * s}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clicks.clear();
    tap(c.pixel);
    if (*c.clicked) {
      EXPECT_EQ(clicks, std::vector<std::string>{c.clicked});
    } else {
      EXPECT_TRUE(clicks.empty()) << clicks.front();
    }
  }
}

TEST_P(CanvasScreen, APressClicksOnlyWhenReleasedOverTheSameButton) {
  Entity& hud = canvas("hud", 0);
  button(element(hud, "a", {1, 0.5f}, {-20, 0}, {120, 60}), "a");
  button(element(hud, "b", {1, 0.5f}, {-20, 80}, {120, 60}), "b");
  world.step(kFrame);
  const glm::vec2 w = screen();
  const float s = scale();
  const glm::vec2 onA{w.x - 80 * s, w.y / 2};
  const glm::vec2 onB{w.x - 80 * s, w.y / 2 - 80 * s};
  press(onA);
  release(onB);
  EXPECT_TRUE(clicks.empty()) << "released over another button";
  press(onA);
  world.input().pointerMove(toPointer(onB));
  world.step(kFrame);
  release(onA);
  EXPECT_EQ(clicks, std::vector<std::string>{"a"}) << "moved away and back: released inside";
}

TEST_P(CanvasScreen, RootElementsSpanWhatTheScreenShows) {
  Entity& hud = canvas("hud", 0);
  Entity& full = element(hud, "full", {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto& layout = *full.get<RectLayout>();
  layout.anchorMin = {0, 0};
  layout.anchorMax = {1, 1};
  world.step(kFrame);
  const Rect r = layout.worldRect();
  // Drawn from the window's first pixel to its last.
  EXPECT_NEAR(r.size().x * scale(), screen().x, 0.5f);
  EXPECT_NEAR(r.size().y * scale(), screen().y, 0.5f);
  const glm::vec2 bottomLeft = toPointer({0, screen().y});
  EXPECT_NEAR(r.min.x, bottomLeft.x, 0.01f);
  EXPECT_NEAR(r.min.y, bottomLeft.y, 0.01f);
  // Centred on the reference rectangle's centre.
  EXPECT_NEAR(r.center().x, 640.0f, 0.01f);
  EXPECT_NEAR(r.center().y, 360.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Windows, CanvasScreen,
                         ::testing::Values(glm::ivec2(1280, 720), glm::ivec2(1920, 1080), glm::ivec2(1024, 768),
                                           glm::ivec2(720, 1280)),
                         [](const ::testing::TestParamInfo<glm::ivec2>& info) {
                           return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

TEST_P(CanvasScreen, ACanvasThatDoesNotFitKeepsTheReferenceRectangleCentred) {
  Entity& hud = canvas("hud", 0);
  hud.get<Canvas>()->fitScreen = false;
  button(element(hud, "corner", {1, 1}, {0, 0}, {100, 50}), "corner");
  world.step(kFrame);
  const Rect r = world.findByName("corner")->get<RectLayout>()->worldRect();
  EXPECT_EQ(r.max, Canvas::kDefaultReference);
  // Drawn (and hit) where the reference rectangle's corner lies on the screen.
  const glm::vec2 corner = CanvasScaler{}.layoutOffset(screen()) + Canvas::kDefaultReference;
  const glm::vec2 pixel{corner.x * scale() - 5, screen().y - corner.y * scale() + 5};
  tap(pixel);
  EXPECT_EQ(clicks.size(), pixel.x >= 0 && pixel.y >= 0 ? 1u : 0u);
}

TEST(CanvasWithoutWindow, IsLaidOutAtItsReference) {
  World world;
  Entity& e = world.createEntity("c");
  Canvas& c = e.add<Canvas>();
  c.fitScreen = true;
  EXPECT_EQ(c.layoutRect().min, glm::vec2(0.0f));
  EXPECT_EQ(c.layoutRect().max, Canvas::kDefaultReference);
  c.referenceResolution = {640, 360};
  EXPECT_EQ(c.fromPointer({640, 360}), glm::vec2(320, 180)) << "the pointer is in default reference units";
}

// ---- pressed feedback ------------------------------------------------------------------------

class PressedTint : public ::testing::Test {
 protected:
  PressedTint() {
    Entity& c = world.createEntity("canvas");
    c.add<Canvas>();
    Entity& e = c.createChild("button");
    auto& layout = e.add<RectLayout>();
    layout.anchorMin = layout.anchorMax = layout.pivot = {0, 0};
    layout.sizeDelta = {100, 100};
    image = &e.add<Image>();
    image->color = kColour;
    button = &e.add<Button>();
    button->pressedTint = {0.5f, 0.5f, 0.5f, 1.0f};
    world.step(kFrame);
  }
  void down() {
    world.input().pointerDown({50, 50});
    world.step(kFrame);
  }
  void up(glm::vec2 at = {50, 50}) {
    world.input().pointerUp(at);
    world.step(kFrame);
  }
  static constexpr glm::vec4 kColour{0.2f, 0.4f, 0.8f, 1.0f};
  World world;
  Image* image = nullptr;
  Button* button = nullptr;
};

TEST_F(PressedTint, TheImageDarkensFromPressToReleaseInsideOrOutside) {
  for (glm::vec2 releaseAt : {glm::vec2(50, 50), glm::vec2(500, 500)}) {
    down();
    EXPECT_TRUE(button->pressed);
    EXPECT_EQ(image->color, glm::vec4(0.1f, 0.2f, 0.4f, 1.0f));
    up(releaseAt);
    EXPECT_EQ(image->color, kColour);
  }
}

TEST_F(PressedTint, AColourSetWhileHeldIsKeptAndDisablingEndsTheTint) {
  down();
  image->color = {1, 0, 0, 1};  // the game marks the button while the finger is on it
  up();
  EXPECT_EQ(image->color, glm::vec4(1, 0, 0, 1));
  image->color = kColour;
  down();
  button->entity().setActive(false);
  EXPECT_FALSE(button->pressed);
  EXPECT_EQ(image->color, kColour);
  button->entity().setActive(true);
  up();
  EXPECT_EQ(image->color, kColour);
}

TEST_F(PressedTint, ANonInteractableButtonShowsNoPress) {
  button->interactable = false;
  down();
  EXPECT_EQ(image->color, kColour);
  up();
}

}  // namespace
}  // namespace engine::ui
