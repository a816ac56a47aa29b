// The on-screen joysticks of the real battle HUD, driven through the real pointer path (Input, the
// UI event system, hit-testing): a press and drag in a lower corner deflects the stick and moves its
// look, the start button above the aim stick still takes its click, and the tutorial's arrows point at them.
#include <gtest/gtest.h>

#include <memory>

#include "content/BattleScene.h"
#include "content/FrontEndScreens.h"
#include "content/HudContent.h"
#include "content/Looks.h"
#include "content/TutorialContent.h"
#include "battle/robotController.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "frontend/tutBattleScript.h"
#include "engine/ui/Text.h"
#include "engine/core/World.h"
#include "engine/render/NullRenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectLayout.h"

namespace kestrune::content {
namespace {

using engine::Entity;
namespace ui = engine::ui;

constexpr float kFrame = 1.0f / 60.0f;

std::unique_ptr<engine::World> worldAt(glm::ivec2 window) {
  auto world = std::make_unique<engine::World>();
  world->addSystem(std::make_unique<engine::RenderSystem>(*world, std::make_unique<engine::NullRenderDevice>(window)));
  return world;
}

ui::Rect rectOf(const Entity& e) { return e.get<ui::RectLayout>()->worldRect(); }

class HudJoystick : public ::testing::TestWithParam<glm::ivec2> {
 protected:
  void SetUp() override {
    world_ = worldAt(GetParam());
    registerBattleScene(*world_);
    world_->loadSceneNow(kBattleSceneIndex);
    world_->step(kFrame);
    world_->step(kFrame);  // the renderer has laid the canvases out for the window
  }
  engine::World& world() { return *world_; }
  Entity& tagged(const char* tag) {
    Entity* e = world().findWithTag(tag);
    EXPECT_NE(e, nullptr) << tag;
    return *e;
  }
  std::unique_ptr<engine::World> world_;
};

TEST_P(HudJoystick, APressAndDragInACornerDeflectsTheStickAndItsLook) {
  struct Case {
    const char* tag;
    glm::vec2 pressFromCorner;  // from the area's lower-left corner
    ui::JoystickKind kind;
  };
  for (const Case& c : {Case{ui::EventSystem::kMoveJoystickTag, {120, 140}, ui::JoystickKind::dynamic},
                        Case{ui::EventSystem::kAimJoystickTag, {300, 200}, ui::JoystickKind::fixed}}) {
    SCOPED_TRACE(c.tag);
    Entity& area = tagged(c.tag);
    ui::Joystick& stick = *area.get<ui::Joystick>();
    ASSERT_EQ(stick.kind, c.kind);
    const ui::Rect rect = rectOf(area);
    const ui::Canvas& canvas = *area.parent()->get<ui::Canvas>();
    const ui::Rect screen = canvas.visibleRect();
    // Over the battle (a screen canvas), under the dialogs.
    EXPECT_FALSE(canvas.worldSpace);
    for (const char* dialog : {"dialogCanvas", "messageCanvas"}) {
      if (const Entity* d = findBuilt(world(), dialog)) {
        EXPECT_LT(canvas.sortingOrder, d->get<ui::Canvas>()->sortingOrder) << dialog;
      }
    }
    EXPECT_GE(rect.min.x, screen.min.x - 0.5f);
    EXPECT_LE(rect.max.x, screen.max.x + 0.5f);
    EXPECT_NEAR(rect.min.y, screen.min.y, 0.5f) << "the area sits on the screen's lower edge";
    Entity& base = *area.findChild("base");
    Entity& knob = *area.findChild("knob");
    const glm::vec2 restBase = rectOf(base).center();

    const glm::vec2 down = rect.min + c.pressFromCorner;
    const ui::Graphic* hit = world().system<ui::EventSystem>()->raycast(down);
    ASSERT_EQ(world().system<ui::EventSystem>()->pressTarget(down), &area)
        << "the press lands on the stick, not on " << (hit ? hit->entity().name() : "nothing") << " at " << down.x
        << "," << down.y;
    world().input().pointerDown(down);
    world().step(kFrame);
    ASSERT_TRUE(stick.pressed());
    // A dynamic stick's base comes to the touch; a fixed one stays at the area's centre.
    const glm::vec2 baseAt = c.kind == ui::JoystickKind::dynamic ? down : rect.center();
    EXPECT_NEAR(glm::distance(rectOf(base).center(), baseAt), 0.0f, 0.01f);

    struct Drag {
      glm::vec2 by;        // from the base, canvas units
      glm::vec2 expected;  // the stick's value
    };
    for (const Drag& d : {Drag{{kJoystickRadius * 0.5f, 0}, {0.5f, 0}}, Drag{{0, -kJoystickRadius}, {0, -1}},
                          Drag{{kJoystickRadius * 3, kJoystickRadius * 4}, {0.6f, 0.8f}}}) {
      world().input().pointerMove(baseAt + d.by);
      world().step(kFrame);
      EXPECT_TRUE(stick.pressed());
      EXPECT_NEAR(stick.horizontal(), d.expected.x, 1e-3f);
      EXPECT_NEAR(stick.vertical(), d.expected.y, 1e-3f);
      EXPECT_LE(glm::length(stick.value()), 1.0f + 1e-4f) << "a drag past the rim stays at full deflection";
      EXPECT_NEAR(glm::distance(rectOf(knob).center(), baseAt + d.expected * kJoystickRadius), 0.0f, 0.01f)
          << "the knob follows the drag";
    }
    world().input().pointerUp(baseAt);
    world().step(kFrame);
    EXPECT_FALSE(stick.pressed());
    EXPECT_EQ(stick.value(), glm::vec2(0.0f));
    EXPECT_EQ(rectOf(base).center(), restBase) << "back to rest on release";
    EXPECT_EQ(rectOf(knob).center(), restBase);
  }
}

TEST_P(HudJoystick, TheStartButtonAboveTheAimStickStillTakesItsClick) {
  Entity* start = world().findByName("start");
  ASSERT_TRUE(start && start->get<ui::Button>());
  int clicks = 0;
  start->get<ui::Button>()->addListener([&] { ++clicks; });
  const glm::vec2 at = rectOf(*start).center();
  world().input().pointerDown(at);
  world().step(kFrame);
  world().input().pointerUp(at);
  world().step(kFrame);
  EXPECT_EQ(clicks, 1);
  for (const char* tag : {ui::EventSystem::kMoveJoystickTag, ui::EventSystem::kAimJoystickTag}) {
    EXPECT_FALSE(tagged(tag).get<ui::Joystick>()->pressed()) << tag;
    const ui::Rect area = rectOf(tagged(tag));
    const ui::Rect button = rectOf(*start);
    EXPECT_TRUE(button.max.x <= area.min.x || button.min.x >= area.max.x || button.min.y >= area.max.y)
        << tag << " covers the start button";
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, HudJoystick,
                         ::testing::Values(glm::ivec2(1280, 720), glm::ivec2(1920, 1080), glm::ivec2(1024, 768)),
                         [](const ::testing::TestParamInfo<glm::ivec2>& info) {
                           return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

// The tutorial's arrows point down at the resting bases of the two sticks, from just above them.
TEST(TutorialArrows, PointAtTheJoysticks) {
  for (glm::ivec2 window : {glm::ivec2(1280, 720), glm::ivec2(1024, 768)}) {
    SCOPED_TRACE(window.x);
    kestrune::testing::resetDialogFlags();
    auto world = worldAt(window);
    ASSERT_TRUE(screens::openScreen(*world, screens::Screen::tutorial, [&] { world->step(kFrame); }));
    struct Pair {
      const char* arrow;
      const char* stick;
    };
    for (const Pair& p : {Pair{"arrowleft", ui::EventSystem::kMoveJoystickTag},
                          Pair{"arrowright", ui::EventSystem::kAimJoystickTag}}) {
      SCOPED_TRACE(p.arrow);
      Entity* arrow = findBuilt(*world, p.arrow);
      Entity* stick = world->findWithTag(p.stick);
      ASSERT_TRUE(arrow && stick);
      const ui::Rect head = rectOf(*arrow->findChild("head"));
      const ui::Rect base = rectOf(*stick->findChild("base"));
      EXPECT_NEAR(head.center().x, base.center().x, 0.5f) << "over the base";
      EXPECT_GE(head.min.y, base.max.y - 0.5f) << "above it, not on it";
      EXPECT_LE(head.min.y, base.max.y + 40.0f) << "close enough to read as pointing at it";
    }
    kestrune::testing::resetDialogFlags();
  }
}

// In the tutorial the player's robot wears the player's name; the robot on offer and the enemy,
// which nobody drives until the lesson reaches them, wear their models' names and keep them when
// the lesson wakes them.
TEST(TutorialRobots, CarryTheirOwnNames) {
  kestrune::testing::resetDialogFlags();
  auto world = worldAt({1280, 720});
  world->prefs().setString("playerName", "Rowan");
  ASSERT_TRUE(screens::openScreen(*world, screens::Screen::tutorial, [&] { world->step(kFrame); }));
  const tutBattleScript* tut = world->findObjectOfType<tutBattleScript>();
  ASSERT_TRUE(tut && tut->playerbot && tut->enemybot && tut->step2.size() > 1 && tut->step2[1]);
  const TutorialData& data = tutorialData();
  struct Case {
    const Entity* robot;
    std::string name;
  };
  const std::vector<Case> cases{{tut->playerbot.get(), "Rowan"},
                                {tut->step2[1].get(), data.offeredRobot},
                                {tut->enemybot.get(), data.enemyRobot}};
  auto expectNames = [&](const char* when) {
    for (const Case& c : cases) {
      EXPECT_EQ(c.robot->get<robotController>()->robotName, c.name) << when;
      const Entity* tag = c.robot->findChild("tag");
      ASSERT_TRUE(tag && tag->findChild("name")) << when;
      EXPECT_EQ(tag->findChild("name")->get<ui::Text>()->text, c.name) << when;
    }
  };
  expectNames("at the first step");
  // The robots the lesson brings in later are woken as it reaches them.
  for (const Case& c : cases) const_cast<Entity*>(c.robot)->setActive(true);
  for (int i = 0; i < 10; ++i) world->step(kFrame);
  expectNames("once awake");
  kestrune::testing::resetDialogFlags();
}

}  // namespace
}  // namespace kestrune::content
