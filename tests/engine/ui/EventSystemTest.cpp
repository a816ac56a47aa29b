/*
 * Feeds pointer, key and gamepad input to a World and checks which UI element receives it and how
 * buttons, input fields and joysticks react. The fixture builds one canvas and places elements on
 * it by their lower-left corner in canvas units. Tests queue input on the world's Input and then
 * step one frame, since the queued events take effect in the step. Results are read from click
 * counters and widget state, or by asking the EventSystem directly what lies at a point. The
 * joystick tests extend the same fixture with a stick centred at (300, 300).
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"

namespace engine::ui {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct EventFixture : ::testing::Test {
  // Must be declared before canvas: members are initialised in declaration order, and canvas is
  // built by makeCanvas, which creates its entity in world.
  World world;
  Entity& canvas = makeCanvas("canvas", 0);

  Entity& makeCanvas(const std::string& name, int sortingOrder) {
    Entity& e = world.createEntity(name);
    e.add<Canvas>().sortingOrder = sortingOrder;
    return e;
  }
  // An element whose rectangle runs from min to min + size (canvas units), drawn as an Image.
  Entity& element(Entity& parent, const std::string& name, glm::vec2 min, glm::vec2 size) {
    Entity& e = parent.createChild(name);
    auto& layout = e.add<RectLayout>();
    // With anchors and pivot all at zero, the anchored position is the element's lower-left corner
    // measured from its parent's. A child at (50, 50) of a parent at (100, 100) therefore starts
    // at (150, 150).
    layout.anchorMin = layout.anchorMax = {0.0f, 0.0f};
    layout.pivot = {0.0f, 0.0f};
    layout.sizeDelta = size;
    layout.setAnchoredPosition(min);
    e.add<Image>();
    return e;
  }
  Button& button(Entity& parent, const std::string& name, glm::vec2 min, glm::vec2 size, int& clicks) {
    auto& b = element(parent, name, min, size).add<Button>();
    // The counter is held by reference, so it must still exist whenever a step can deliver a
    // click.
    b.addListener([&clicks] { ++clicks; });
    return b;
  }
  Input& input() { return world.input(); }
  void frame() { world.step(kFrame); }
  void tap(glm::vec2 at) {
    // Queues the press and the release together, so the single step that follows handles both.
    input().tap(at);
    frame();
  }
  EventSystem& events() { return EventSystem::of(world); }
  std::string hitName(glm::vec2 at) {
    Graphic* hit = events().raycast(at);
    // An empty name stands for no hit, which lets the tables of expected hits use "" for empty
    // space.
    return hit ? hit->entity().name() : "";
  }
};

// ---- hit-testing ---------------------------------------------------------------------------

TEST_F(EventFixture, TopmostElementTakesThePressAndPassThroughRulesHold) {
  struct Case {
    const char* name;
    std::function<void(World& world, Entity& below, Entity& above)> change;
    const char* winner;  // "" when nothing is hit
  };
  const std::vector<Case> cases = {
      {"later sibling is on top", [](World&, Entity&, Entity&) {}, "above"},
      {"raycastTarget false passes through", [](World&, Entity&, Entity& a) { a.get<Image>()->raycastTarget = false; }, "below"},
      {"disabled graphic passes through", [](World&, Entity&, Entity& a) { a.get<Image>()->setEnabled(false); }, "below"},
      {"inactive element passes through", [](World&, Entity&, Entity& a) { a.setActive(false); }, "below"},
      {"blocksRaycasts false passes through",
       [](World&, Entity&, Entity& a) { a.add<CanvasGroup>().blocksRaycasts = false; }, "below"},
      {"blocksRaycasts false on the canvas passes everything",
       [](World&, Entity& b, Entity&) { b.parent()->add<CanvasGroup>().blocksRaycasts = false; }, ""},
      {"element without a graphic is not hit",
       [](World& w, Entity& b, Entity& a) {
         b.get<Image>()->raycastTarget = false;
         // Removes just the Image and leaves the entity with its Button. The lower element's image
         // no longer takes hits either, so nothing is left to find at the point.
         w.destroy(*a.get<Image>());  // a button without anything drawn
       },
       ""},
  };
  for (const Case& c : cases) {
    // Each case gets its own world, because the changes disable, hide or destroy parts and would
    // otherwise carry over to the next case.
    World fresh;
    Entity& root = fresh.createEntity("canvas");
    root.add<Canvas>();
    auto make = [&](const char* name) -> Entity& {
      Entity& e = root.createChild(name);
      auto& layout = e.add<RectLayout>();
      layout.anchorMin = layout.anchorMax = layout.pivot = {0.0f, 0.0f};
      layout.sizeDelta = {200, 200};
      // Both elements cover (100, 100) to (300, 300), so the probe at (150, 150) lies in both and
      // only the stacking and pass-through rules decide.
      layout.setAnchoredPosition({100, 100});
      e.add<Image>();
      return e;
    };
    Entity& below = make("below");
    Entity& above = make("above");
    int belowClicks = 0, aboveClicks = 0;
    below.add<Button>().addListener([&] { ++belowClicks; });
    above.add<Button>().addListener([&] { ++aboveClicks; });
    c.change(fresh, below, above);
    fresh.step(kFrame);

    Graphic* hit = EventSystem::of(fresh).raycast({150, 150});
    EXPECT_EQ(hit ? hit->entity().name() : std::string(), c.winner) << c.name;
    fresh.input().tap({150, 150});
    fresh.step(kFrame);
    // The comparison yields a bool that is compared with the count as 1 or 0: the winner must
    // click exactly once, and the other element not at all.
    EXPECT_EQ(belowClicks, std::string(c.winner) == "below") << c.name;
    EXPECT_EQ(aboveClicks, std::string(c.winner) == "above") << c.name;
  }
}

TEST_F(EventFixture, CanvasesStackBySortingOrderAndChildrenDrawOverParents) {
  // Created first but sorted higher: the overlay wins over the later base canvas.
  Entity& overlay = makeCanvas("overlay", 5);
  Entity& base = makeCanvas("base", 0);
  Entity& world3d = makeCanvas("names", 100);
  // This canvas has the highest order and its tag covers the full 1280 x 720, yet no expected hit
  // names it: a world-space canvas must be left out of the raycast whatever its order.
  world3d.get<Canvas>()->worldSpace = true;
  element(world3d, "name tag", {0, 0}, {1280, 720});
  Entity& panel = element(base, "panel", {0, 0}, {400, 400});
  element(panel, "panel child", {50, 50}, {100, 100});
  element(panel, "later child", {120, 120}, {100, 100});  // overlaps the first child
  element(overlay, "popup", {300, 300}, {200, 200});
  Entity& sameOrder = makeCanvas("same order", 5);  // ties: the later canvas draws on top
  element(sameOrder, "toast", {450, 450}, {100, 100});

  struct Case {
    glm::vec2 at;
    const char* hit;
  };
  // (130, 130) lies in both children, 50 to 150 and 120 to 220, and the later one wins. (350, 350)
  // lies in the panel and in the popup, where order 5 beats 0. (475, 475) lies in the popup and
  // the toast, both of order 5, so the later canvas wins. At (900, 600) there is just the
  // world-space tag, hence no hit.
  for (const Case c : {Case{{10, 10}, "panel"}, Case{{100, 100}, "panel child"}, Case{{130, 130}, "later child"},
                       Case{{350, 350}, "popup"},
                       Case{{475, 475}, "toast"}, Case{{900, 600}, ""}}) {
    EXPECT_EQ(hitName(c.at), c.hit) << c.at.x << "," << c.at.y;
  }
  // No frame runs between this change and the query, so the raycast has to read the current order
  // rather than one remembered from the last step.
  overlay.get<Canvas>()->sortingOrder = -1;
  EXPECT_EQ(hitName({350, 350}), "panel") << "the overlay is now below the base canvas";
  base.get<Canvas>()->setEnabled(false);
  EXPECT_EQ(hitName({350, 350}), "popup") << "a disabled canvas takes no pointer";
}

TEST_F(EventFixture, LabelPassesThePressToItsButtonAndPanelsInFrontTakeIt) {
  int clicks = 0;
  Button& b = button(canvas, "button", {100, 100}, {200, 80}, clicks);
  Entity& label = element(b.entity(), "label", {0, 0}, {200, 80});
  label.add<Text>().text = "Play";
  tap({150, 130});
  EXPECT_EQ(clicks, 1) << "the label is hit, its button clicks";
  // The raycast finds the label, which handles no press itself; the press target is the parent
  // entity that carries the Button.
  EXPECT_EQ(events().pressTarget({150, 130}), &b.entity());

  element(canvas, "panel", {0, 0}, {1280, 720});  // a full-screen panel in front of the button
  tap({150, 130});
  EXPECT_EQ(clicks, 1) << "a panel in front takes the press away from the button";
  // The panel has no press handler on itself or above it. The result is null rather than the
  // button behind it, because the search goes up the parents of what was hit and not down through
  // the stack.
  EXPECT_EQ(events().pressTarget({150, 130}), nullptr);
}

// ---- buttons --------------------------------------------------------------------------------

// Records, in its own onFrame, what the button showed then.
struct ButtonProbe : Component {
  // Both pointers have to be set before the first step, since onFrame dereferences them unchecked.
  Button* button = nullptr;
  int* clicks = nullptr;
  std::vector<std::pair<bool, int>> seen;  // pressed, clicks so far
  void onFrame() override { seen.emplace_back(button->pressed, *clicks); }
};

TEST_F(EventFixture, ButtonClicksOnlyOnReleaseInsideTheSameButton) {
  int clicks = 0, otherClicks = 0;
  Button& b = button(canvas, "button", {100, 100}, {100, 100}, clicks);
  button(canvas, "other", {400, 100}, {100, 100}, otherClicks);
  auto& probe = world.createEntity("probe").add<ButtonProbe>();
  probe.button = &b;
  probe.clicks = &clicks;
  frame();

  input().pointerDown({150, 150});
  frame();
  EXPECT_TRUE(b.pressed);
  EXPECT_EQ(clicks, 0) << "no click on the way down";
  // Holds only if the step handles pointer events before it calls onFrame; the other way round,
  // the probe would still have seen (false, 0) here.
  EXPECT_EQ(probe.seen.back(), std::make_pair(true, 0)) << "pressed is visible in this frame's onFrame";
  input().pointerMove({160, 170});
  frame();
  EXPECT_TRUE(b.pressed);
  input().pointerUp({190, 190});
  frame();
  EXPECT_FALSE(b.pressed);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(probe.seen.back(), std::make_pair(false, 1)) << "the click is visible in this frame's onFrame";

  // Down inside, dragged out and released outside: no click, pressed until the release.
  input().pointerDown({150, 150});
  frame();
  input().pointerMove({600, 600});
  frame();
  EXPECT_TRUE(b.pressed) << "pressed lasts from pointer down to up, wherever the pointer is";
  input().pointerUp({600, 600});
  frame();
  EXPECT_FALSE(b.pressed);
  EXPECT_EQ(clicks, 1);

  // Down on one button, up on another: neither clicks.
  input().pointerDown({150, 150});
  frame();
  // (450, 150) is inside the other button, which spans 400 to 500 in x, so this release does land
  // on a button, just not on the one that was pressed.
  input().pointerUp({450, 150});
  frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(otherClicks, 0) << "a release alone is no click";

  // Down outside, up inside: no click either.
  input().pointerDown({600, 600});
  frame();
  EXPECT_FALSE(b.pressed);
  input().pointerUp({150, 150});
  frame();
  EXPECT_EQ(clicks, 1);

  tap({150, 150});
  EXPECT_EQ(clicks, 2) << "down and up within one frame is a click";
  EXPECT_FALSE(b.pressed);
}

TEST_F(EventFixture, NonInteractableButtonsAndGroupsTakeThePressWithoutClicking) {
  int belowClicks = 0, clicks = 0;
  button(canvas, "below", {100, 100}, {100, 100}, belowClicks);
  Entity& group = element(canvas, "group", {0, 0}, {1280, 720});
  // The group's image fills the screen and would itself shield the lower button. With it out of
  // the raycast, the zero count for that button further down depends on the inner button alone.
  group.get<Image>()->raycastTarget = false;
  auto& canvasGroup = group.add<CanvasGroup>();
  canvasGroup.interactable = false;
  Button& b = button(group, "button", {100, 100}, {100, 100}, clicks);

  input().pointerDown({150, 150});
  frame();
  EXPECT_FALSE(b.pressed) << "a non-interactable group turns its buttons off";
  input().pointerUp({150, 150});
  frame();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(belowClicks, 0) << "the button still covers the one below it";

  canvasGroup.interactable = true;
  b.interactable = false;
  tap({150, 150});
  EXPECT_EQ(clicks, 0) << "a non-interactable button does not click";
  EXPECT_EQ(belowClicks, 0);

  b.interactable = true;
  input().pointerDown({150, 150});
  frame();
  EXPECT_TRUE(b.pressed);
  // The group changes after the press was accepted and before the release is processed, so
  // interactability has to be looked up again on release, not remembered from the press.
  canvasGroup.interactable = false;  // turned off while held, as a dialog closing
  input().pointerUp({150, 150});
  frame();
  EXPECT_FALSE(b.pressed);
  EXPECT_EQ(clicks, 0) << "a release once the group is off does not click";
}

TEST_F(EventFixture, ButtonHiddenWhilePressedDoesNotClickLater) {
  int clicks = 0;
  Button& b = button(canvas, "button", {100, 100}, {100, 100}, clicks);
  input().pointerDown({150, 150});
  frame();
  ASSERT_TRUE(b.pressed);
  b.entity().setActive(false);
  // Checked without a step in between: the pressed state is cleared by the deactivation itself,
  // not by the next frame's event handling.
  EXPECT_FALSE(b.pressed) << "hidden buttons show no pressed state";
  input().pointerUp({150, 150});
  frame();  // nothing interactive is active: the release goes unseen
  b.entity().setActive(true);
  frame();
  // Extra frames after showing the button again give a leftover press the chance to turn into a
  // late click.
  frame();
  EXPECT_FALSE(b.pressed);
  EXPECT_EQ(clicks, 0);
  tap({150, 150});
  EXPECT_EQ(clicks, 1) << "the next tap works as usual";
}

// ---- input fields ---------------------------------------------------------------------------

TEST_F(EventFixture, PressFocusesAFieldAndAPressElsewhereBlursIt) {
  auto field = [&](const char* name, glm::vec2 min) -> InputField& {
    auto& f = element(canvas, name, min, {300, 60}).add<InputField>();
    return f;
  };
  InputField& first = field("first", {100, 500});
  InputField& second = field("second", {100, 400});
  int clicks = 0;
  button(canvas, "button", {100, 100}, {100, 100}, clicks);
  std::vector<std::string> ended;
  // Each end of editing is logged with the field's name and text, so the list shows order and
  // number as well as content.
  first.onEndEdit = [&](const std::string& text) { ended.push_back("first:" + text); };
  second.onEndEdit = [&](const std::string& text) { ended.push_back("second:" + text); };

  input().tap({150, 520});
  // Queued with the tap for the same step, so the press must move the focus before the text is
  // handed out; otherwise "ab" would find no focused field.
  input().typeText("ab");
  frame();
  EXPECT_TRUE(first.focused);
  EXPECT_EQ(first.text, "ab") << "text typed in the frame of the press goes to the field";

  tap({150, 420});
  EXPECT_FALSE(first.focused);
  EXPECT_TRUE(second.focused);
  EXPECT_EQ(ended, std::vector<std::string>{"first:ab"});

  tap({150, 420});
  EXPECT_TRUE(second.focused) << "a press on the focused field keeps it focused";
  EXPECT_EQ(ended.size(), 1u);

  tap({900, 100});
  EXPECT_FALSE(second.focused) << "a press on empty space blurs";
  // The second entry has no text after the colon: losing focus ends the edit even when nothing was
  // typed.
  EXPECT_EQ(ended, (std::vector<std::string>{"first:ab", "second:"}));

  // Focus given this way has no press behind it, so blurring must go by which field is focused now
  // and not by which one was last pressed.
  first.focus();  // focused from code, as a dialog does when it opens
  tap({150, 150});
  EXPECT_FALSE(first.focused) << "a press on a button blurs too";
  EXPECT_EQ(clicks, 1);

  auto& group = first.entity().add<CanvasGroup>();
  group.interactable = false;
  tap({150, 520});
  EXPECT_FALSE(first.focused) << "a field in a non-interactable group takes no focus";
}

// ---- joysticks ------------------------------------------------------------------------------

struct JoystickFixture : EventFixture {
  // A 200 x 200 control centred at (300, 300): full deflection 100 units from the centre.
  Joystick& stick = element(canvas, "stick", {200, 200}, {200, 200}).add<Joystick>();
};

TEST_F(JoystickFixture, DragDeflectsAndKeepsTheJoystickOutsideItsRectangle) {
  input().pointerDown({300, 300});
  frame();
  EXPECT_TRUE(stick.pressed());
  EXPECT_EQ(stick.value(), glm::vec2(0.0f));
  EXPECT_EQ(events().draggedJoystick(), &stick);

  // The offset from the centre is (50, -50); divided by the 100 units of full deflection it gives
  // (0.5, -0.5).
  input().pointerMove({350, 250});
  frame();
  EXPECT_FLOAT_EQ(stick.horizontal(), 0.5f);
  EXPECT_FLOAT_EQ(stick.vertical(), -0.5f);

  // The offset is (0, 400), four times full deflection, so the value is cut to (0, 1).
  input().pointerMove({300, 700});  // far above the control
  frame();
  EXPECT_TRUE(stick.pressed()) << "the drag keeps its joystick outside the rectangle";
  EXPECT_FLOAT_EQ(stick.horizontal(), 0.0f);
  EXPECT_FLOAT_EQ(stick.vertical(), 1.0f) << "clamped to full deflection";

  input().pointerUp({300, 700});
  frame();
  EXPECT_FALSE(stick.pressed());
  EXPECT_EQ(stick.value(), glm::vec2(0.0f));
  EXPECT_EQ(events().draggedJoystick(), nullptr);

  // A press outside that moves in does not grab the joystick.
  input().pointerDown({800, 300});
  frame();
  input().pointerMove({320, 300});
  frame();
  // The joystick is chosen when the pointer goes down. (320, 300) is inside its rectangle, but
  // this press began at (800, 300), so it stays ungrabbed.
  EXPECT_FALSE(stick.pressed());
  EXPECT_EQ(stick.value(), glm::vec2(0.0f));
  input().pointerUp({320, 300});
  frame();
}

TEST_F(JoystickFixture, DynamicJoystickCentresWhereTheTouchBegins) {
  stick.kind = JoystickKind::dynamic;
  // This point is (-80, 80) from the control's own centre, which would read as (-0.8, 0.8) if the
  // base did not move to the touch.
  input().pointerDown({220, 380});
  frame();
  EXPECT_EQ(stick.baseCenter(), glm::vec2(220, 380));
  EXPECT_EQ(stick.value(), glm::vec2(0.0f)) << "no jump at the start of a touch off-centre";
  // Measured from the moved centre the pointer is 60 units lower, so vertical is -60 / 100 = -0.6
  // and horizontal stays 0.
  input().pointerMove({220, 320});
  frame();
  EXPECT_FLOAT_EQ(stick.vertical(), -0.6f);
  EXPECT_FLOAT_EQ(stick.horizontal(), 0.0f);
  input().pointerUp({220, 320});
  frame();
  EXPECT_FALSE(stick.pressed());
}

TEST_F(JoystickFixture, DragReleasedOverAButtonDoesNotClickIt) {
  int clicks = 0;
  button(canvas, "fire", {900, 100}, {100, 100}, clicks);
  input().pointerDown({300, 300});
  frame();
  input().pointerMove({950, 150});
  frame();
  // The release is inside the fire button, 900 to 1000 by 100 to 200, but the press belongs to the
  // joystick, so the button has no press to complete.
  input().pointerUp({950, 150});
  frame();
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(stick.pressed());
}

TEST_F(JoystickFixture, MoveJoystickFollowsKeysAndGamepadAimJoystickTheRightStick) {
  // The tags decide which joystick the keys and left stick drive and which one the right stick
  // drives.
  stick.entity().setTag(EventSystem::kMoveJoystickTag);
  Entity& aimEntity = element(canvas, "aim", {900, 200}, {200, 200});
  aimEntity.setTag(EventSystem::kAimJoystickTag);
  Joystick& aim = aimEntity.add<Joystick>();
  // A and W together give (-1, 1), of length sqrt(2); cut to length 1, each part is sqrt(0.5),
  // about 0.707.
  const float diagonal = std::sqrt(0.5f);

  struct Case {
    const char* name;
    std::vector<Key> keys;
    glm::vec2 leftStick, rightStick;
    glm::vec2 move, aimed;
  };
  const std::vector<Case> cases = {
      {"W is up", {Key::w}, {}, {}, {0, 1}, {0, 0}},
      {"arrow left", {Key::left}, {}, {}, {-1, 0}, {0, 0}},
      {"A and W diagonal is cut to length 1", {Key::a, Key::w}, {}, {}, {-diagonal, diagonal}, {0, 0}},
      {"S and D", {Key::s, Key::d}, {}, {}, {diagonal, -diagonal}, {0, 0}},
      {"opposite keys cancel", {Key::a, Key::d}, {}, {}, {0, 0}, {0, 0}},
      {"gamepad left stick", {}, {0.3f, -0.4f}, {}, {0.3f, -0.4f}, {0, 0}},
      {"gamepad right stick aims", {}, {}, {-0.6f, 0.8f}, {0, 0}, {-0.6f, 0.8f}},
      {"nothing held", {}, {}, {}, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    for (Key k : c.keys) input().keyDown(k);
    // Both sticks are written in every case, so an empty entry puts them back to zero after a case
    // that moved them.
    input().setStick(0, c.leftStick);
    input().setStick(1, c.rightStick);
    frame();
    EXPECT_NEAR(stick.horizontal(), c.move.x, 1e-5f) << c.name;
    EXPECT_NEAR(stick.vertical(), c.move.y, 1e-5f) << c.name;
    EXPECT_NEAR(aim.horizontal(), c.aimed.x, 1e-5f) << c.name;
    EXPECT_NEAR(aim.vertical(), c.aimed.y, 1e-5f) << c.name;
    // Keys and gamepad deflect the joystick without pressing it: pressed is kept for a pointer
    // drag.
    EXPECT_FALSE(stick.pressed()) << c.name;
    // No step follows the release here; it is seen in the next case's frame. The last case, with
    // nothing held, checks that the values return to zero.
    for (Key k : c.keys) input().keyUp(k);
  }
}

TEST_F(JoystickFixture, PointerDragWinsOverKeysAndOtherSourcesAreNotOverwritten) {
  stick.entity().setTag(EventSystem::kMoveJoystickTag);
  input().keyDown(Key::d);
  frame();
  EXPECT_FLOAT_EQ(stick.horizontal(), 1.0f);
  input().pointerDown({300, 300});
  // Down and move are handled in one step, and the value comes from the last position: 50 units
  // above the centre gives 0.5. D is still held but adds nothing.
  input().pointerMove({300, 350});
  frame();
  EXPECT_FLOAT_EQ(stick.horizontal(), 0.0f) << "a finger on the joystick wins";
  EXPECT_FLOAT_EQ(stick.vertical(), 0.5f);
  input().pointerUp({300, 350});
  frame();
  // D was never released, so its deflection has to come back without a new key event.
  EXPECT_FLOAT_EQ(stick.horizontal(), 1.0f) << "back to the keys once released";
  input().keyUp(Key::d);
  frame();
  EXPECT_EQ(stick.value(), glm::vec2(0.0f));

  // An autopilot deflecting the joystick keeps it deflected while the keys stay untouched.
  stick.setExternal({0.0f, -1.0f});
  frame();
  frame();
  EXPECT_FLOAT_EQ(stick.vertical(), -1.0f);
  input().keyDown(Key::w);
  frame();
  EXPECT_FLOAT_EQ(stick.vertical(), 1.0f) << "the player's keys take over when they change";
}

}  // namespace
}  // namespace engine::ui
