/*
 * Checks layout, image fill, buttons, text input, the joystick and text measurement on a world
 * whose canvas measures 1280x720. The fixture supplies the canvas entity, and element() hangs
 * rectangles under it or under one another. Typed text and keys are queued on the world's input
 * and reach the focused field in the next world.step(). Calls made straight on a component, such
 * as click(), setFill() or pointerDrag(), show their result at once, so the checks follow without
 * a step.
 */
#include <gtest/gtest.h>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"

namespace engine::ui {
namespace {

struct UiFixture : ::testing::Test {
  World world;
  // Must stay below world: members are initialised in order of declaration, and this reference
  // comes from world.createEntity().
  Entity& canvas = world.createEntity("canvas");
  UiFixture() { canvas.add<Canvas>(); }

  // Where the two anchors coincide, sizeDelta is the size itself. Where they lie apart, it is
  // added to the span between them, so a stretched element with {0, 0} fills that span exactly.
  Entity& element(Entity& parent, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 sizeDelta, glm::vec2 position) {
    Entity& e = parent.createChild("element");
    auto& layout = e.add<RectLayout>();
    layout.anchorMin = anchorMin;
    layout.anchorMax = anchorMax;
    layout.sizeDelta = sizeDelta;
    layout.setAnchoredPosition(position);
    return e;
  }
};

TEST_F(UiFixture, RectanglesFollowAnchorsPivotAndParents) {
  // A full-screen panel, a centred 200x100 box in it, and a child stretched over the box's top half.
  Entity& panel = element(canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  Entity& box = element(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {40, -20});
  // The anchors span the full width and the upper half of the box, 200x50; sizeDelta then takes 10
  // off the width, hence 190x50 below.
  Entity& top = element(box, {0, 0.5f}, {1, 1}, {-10, 0}, {0, 0});

  const Rect panelRect = panel.get<RectLayout>()->worldRect();
  EXPECT_EQ(panelRect.min, glm::vec2(0, 0));
  EXPECT_EQ(panelRect.max, glm::vec2(1280, 720));
  const Rect boxRect = box.get<RectLayout>()->worldRect();
  // The centre is the anchor point (640, 360) moved by (40, -20); half the size back from it lies
  // the corner (580, 290).
  EXPECT_EQ(boxRect.min, glm::vec2(640 + 40 - 100, 360 - 20 - 50));
  EXPECT_EQ(boxRect.size(), glm::vec2(200, 100));
  const Rect topRect = top.get<RectLayout>()->worldRect();
  EXPECT_EQ(topRect.size(), glm::vec2(190, 50));
  EXPECT_EQ(topRect.max.y, boxRect.max.y);

  box.get<RectLayout>()->setSize({300, 120});
  EXPECT_EQ(box.get<RectLayout>()->size(), glm::vec2(300, 120));
  // Nothing was set on the child: its anchors and sizeDelta, applied to the new box, give 300 - 10
  // by 120 / 2.
  EXPECT_EQ(top.get<RectLayout>()->size(), glm::vec2(290, 60)) << "stretched children follow their parent";
}

TEST_F(UiFixture, FillIsClampedAndGroupAlphaMultiplies) {
  Entity& outer = element(canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  outer.add<CanvasGroup>().alpha = 0.5f;
  Entity& inner = element(outer, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  inner.add<CanvasGroup>().alpha = 0.5f;
  auto& image = inner.add<Image>();
  struct Case {
    float in, out;
  };
  // NAN needs a case of its own: comparisons with it are false, so a plain min/max clamp could let
  // it through.
  for (Case c : {Case{0.25f, 0.25f}, Case{-1, 0}, Case{1.5f, 1}, Case{NAN, 0}}) {
    image.setFill(c.in);
    EXPECT_EQ(image.fillAmount, c.out) << c.in;
  }
  // The group on the image's own entity counts as well as the one on its parent: 0.5 * 0.5.
  EXPECT_FLOAT_EQ(image.groupAlpha(), 0.25f);
}

TEST_F(UiFixture, ButtonClickRunsListenersOnlyWhenInteractable) {
  Entity& e = element(canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 10}, {0, 0});
  auto& button = e.add<Button>();
  int clicks = 0;
  button.addListener([&] { ++clicks; });
  // Running this extends the list that click() is working through. The new listener adds 100, so
  // the count would give it away if it ran in the same click, or if one of the later, refused
  // clicks got through.
  button.addListener([&] { button.addListener([&] { clicks += 100; }); });  // added during a click
  button.click();
  EXPECT_EQ(clicks, 1) << "a listener added during a click waits for the next one";
  button.interactable = false;
  button.click();
  EXPECT_EQ(clicks, 1);
  button.interactable = true;
  e.setActive(false);
  button.click();
  EXPECT_EQ(clicks, 1) << "an inactive button ignores clicks";
}

TEST_F(UiFixture, InputFieldTakesTypedTextBackspaceAndEnter) {
  Entity& e = element(canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 40}, {0, 0});
  auto& text = e.createChild("Text").add<Text>();
  auto& field = e.add<InputField>();
  field.textDisplay = text;
  field.placeholder = "name";
  field.characterLimit = 5;
  std::string ended;
  field.onEndEdit = [&](const std::string& value) { ended = value; };
  world.step(0.02f);
  EXPECT_EQ(text.text, "name");

  field.focus();
  // What remains is Z, o, ë, ! and x. The dropped control character uses up none of the limit, and
  // ë counts once although it takes two bytes in UTF-8.
  world.input().typeText("Zoë\x07!xyz");  // a control character is dropped; the limit is 5 code points
  world.step(0.02f);
  EXPECT_EQ(field.text, "Zoë!x");
  world.input().tapKey(Key::backspace);
  world.step(0.02f);
  EXPECT_EQ(field.text, "Zoë!");
  // Two taps before a single step both count: the first removes the exclamation mark, the second
  // both bytes of ë.
  world.input().tapKey(Key::backspace);
  world.input().tapKey(Key::backspace);
  world.step(0.02f);
  EXPECT_EQ(field.text, "Zo") << "backspace removes a whole multi-byte character";
  // Enter ends the edit: the field loses focus and hands its text to onEndEdit.
  world.input().tapKey(Key::enter);
  world.step(0.02f);
  EXPECT_FALSE(field.focused);
  EXPECT_EQ(ended, "Zo");
}

TEST_F(UiFixture, JoystickValuesFromDragsAndExternalInput) {
  Entity& e = element(canvas, {0, 0}, {0, 0}, {200, 200}, {150, 150});
  auto& stick = e.add<Joystick>();
  struct Drag {
    glm::vec2 to;
    glm::vec2 expected;
  };
  // The 200-unit stick is centred on (150, 150), so 100 units of drag are full deflection and 50
  // to the right give 0.5. Further out the length is limited and the direction kept: 300 to the
  // right gives 1, and (200, 200) gives 0.7071 on both axes.
  for (Drag d : {Drag{{150, 150}, {0, 0}}, Drag{{200, 150}, {0.5f, 0}}, Drag{{150, 50}, {0, -1}},
                 Drag{{450, 150}, {1, 0}}, Drag{{350, 350}, {0.70710677f, 0.70710677f}}}) {
    stick.pointerDown({150, 150});
    stick.pointerDrag(d.to);
    EXPECT_TRUE(stick.pressed());
    EXPECT_NEAR(stick.horizontal(), d.expected.x, 1e-5f);
    EXPECT_NEAR(stick.vertical(), d.expected.y, 1e-5f);
    stick.pointerUp();
    EXPECT_FALSE(stick.pressed());
    EXPECT_EQ(stick.value(), glm::vec2(0.0f));
  }
  stick.setExternal({0, 1});
  world.step(0.02f);
  EXPECT_EQ(stick.vertical(), 1.0f) << "keys and gamepad move the stick when no pointer holds it";
  EXPECT_FALSE(stick.pressed());

  stick.kind = JoystickKind::dynamic;
  stick.setExternal({0, 0});
  stick.pointerDown({60, 60});  // a dynamic stick centres where the touch begins
  stick.pointerDrag({110, 60});
  // 50 units from the touch at (60, 60). Measured from the fixed centre at x = 150, the same drag
  // would give -0.4.
  EXPECT_NEAR(stick.horizontal(), 0.5f, 1e-5f);
}

// While a recording plays, the stick reads the recorded values whatever the pointer, the keys and
// scripted presses do; in its scripted frames it reads the last scripted press or release, also
// one made during the recorded frames before.
TEST_F(UiFixture, JoystickPlaysRecordedAndScriptedFrames) {
  Entity& e = element(canvas, {0, 0}, {0, 0}, {200, 200}, {150, 150});
  auto& stick = e.add<Joystick>();
  // The second argument is the recorded pressed state, which pressed() reports below although no
  // pointer is down.
  stick.playRecorded({0.25f, 0.5f}, true);
  stick.setExternal({0, 1});
  world.step(0.02f);
  stick.press({1, 0});
  EXPECT_EQ(stick.value(), glm::vec2(0.25f, 0.5f)) << "a press does not move a recorded frame";
  EXPECT_TRUE(stick.pressed());

  stick.playScripted();
  world.step(0.02f);
  EXPECT_EQ(stick.value(), glm::vec2(1, 0)) << "the frame starts from the press kept aside";
  EXPECT_TRUE(stick.pressed());
  stick.press({3, 4});  // the stick limits it to length 1
  // (3, 4) has length 5, which leaves (0.6, 0.8). In a scripted frame a press or release shows at
  // once, without a step.
  EXPECT_NEAR(stick.horizontal(), 0.6f, 1e-6f);
  EXPECT_NEAR(stick.vertical(), 0.8f, 1e-6f);
  stick.release();
  EXPECT_EQ(stick.value(), glm::vec2(0.0f)) << "the keys' external value plays no part";
  EXPECT_FALSE(stick.pressed());
  stick.pointerDown({150, 150});
  stick.pointerDrag({200, 150});
  // The step gives the held pointer, and the external (0, 1) still set from above, their chance to
  // move the stick.
  world.step(0.02f);
  EXPECT_EQ(stick.value(), glm::vec2(0.0f)) << "nor does the pointer";
}

TEST_F(UiFixture, TextPreferredHeightGrowsWithWrappedLines) {
  Entity& e = element(canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {110, 40}, {0, 0});
  auto& text = e.add<Text>();
  text.fontSize = 20;
  text.text = "short";
  const float one = text.preferredHeight();
  // Sixty letters without a space can wrap only inside the word; unwrapped, they would be as high
  // as the single short line.
  text.text = std::string(60, 'x');
  EXPECT_GT(text.preferredHeight(), 3 * one);
  text.text = "a\nb";
  EXPECT_FLOAT_EQ(text.preferredHeight(), 2 * one);
}

}  // namespace
}  // namespace engine::ui
