// Desktop events through SDL's real queue into the World's Input. The event queue works without
// a display, so these run everywhere.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/input/Input.h"
#include "engine/platform/DesktopSticks.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/VirtualGamepad.h"

namespace engine {
namespace {

class EventPumpTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running on a pump that is not ready.
  void SetUp() override { ASSERT_TRUE(pump.ready()); }
  // What the World does at the start of a frame after the platform fed its events.
  void nextFrame() {
    // Polling has to come first: it feeds the queued events to input, and beginFrame then makes
    // them this frame's state. In the opposite order a pushed event would show up a frame late.
    pump.poll();
    input.beginFrame();
  }
  // Declared before pump, which is constructed with it; members are built in declaration order and
  // destroyed in reverse.
  Input input;
  EventPump pump{input};
};

TEST_F(EventPumpTest, keysArriveAsPressedThenHeldUntilReleased) {
  for (Key key : {Key::w, Key::a, Key::s, Key::d, Key::left, Key::right, Key::up, Key::down,
                  Key::enter, Key::backspace, Key::space, Key::tab}) {
    ASSERT_TRUE(EventPump::pushKey(key, true));
    nextFrame();
    EXPECT_TRUE(input.keyPressed(key)) << static_cast<int>(key);
    EXPECT_TRUE(input.keyHeld(key));
    nextFrame();
    EXPECT_FALSE(input.keyPressed(key)) << "pressed only in the first frame";
    EXPECT_TRUE(input.keyHeld(key));
    // Releasing before the loop moves on leaves no earlier key down while the next one is checked.
    EventPump::pushKey(key, false);
    nextFrame();
    EXPECT_FALSE(input.keyHeld(key));
  }
}

TEST_F(EventPumpTest, escapeIsTheBackKeyEvenWhenPressedAndReleasedInOneFrame) {
  // Both events reach the same poll, so the key is already up when the frame is read. The press
  // has to be remembered separately from the held state or a quick tap would be lost.
  EventPump::pushKey(Key::escape, true);
  EventPump::pushKey(Key::escape, false);
  nextFrame();
  EXPECT_TRUE(input.backPressed());
  nextFrame();
  EXPECT_FALSE(input.backPressed());
}

TEST_F(EventPumpTest, theLeftMouseButtonIsThePrimaryPointerInLayoutUnits) {
  // No window: positions convert with the 1280 x 720 reference, y flipped to point up.
  EventPump::pushMouseButton({640, 360}, true);
  nextFrame();
  EXPECT_TRUE(input.pointerPressed());
  EXPECT_TRUE(input.pointerHeld());
  EXPECT_NEAR(input.pointerPosition().x, 640, 1e-3);
  EXPECT_NEAR(input.pointerPosition().y, 360, 1e-3);
  // The press at y = 360 sits on the middle row, where flipping changes nothing. This point shows
  // the flip: 720 - 20 = 700.
  EventPump::pushMouseMotion({100, 20});
  nextFrame();
  EXPECT_FALSE(input.pointerPressed());
  EXPECT_TRUE(input.pointerHeld());
  EXPECT_NEAR(input.pointerPosition().x, 100, 1e-3);
  EXPECT_NEAR(input.pointerPosition().y, 700, 1e-3);
  EventPump::pushMouseButton({100, 20}, false);
  nextFrame();
  EXPECT_TRUE(input.pointerReleased());
  EXPECT_FALSE(input.pointerHeld());
}

TEST_F(EventPumpTest, aGivenConversionMapsWindowPixels) {
  Input own;
  // The supplied function replaces the default conversion entirely, so y is not flipped: (200,
  // 100) becomes (100, 50).
  EventPump scaled(own, [](glm::vec2 p, glm::vec2) { return p * 0.5f; });
  EventPump::pushMouseButton({200, 100}, true);
  scaled.poll();
  own.beginFrame();
  EXPECT_EQ(own.pointerPosition(), glm::vec2(100, 50));
  // SDL's event queue is shared by the whole process, so the release is pushed and polled here to
  // leave nothing behind for a later test.
  EventPump::pushMouseButton({200, 100}, false);
  scaled.poll();
}

TEST_F(EventPumpTest, typedTextAndQuitArrive) {
  EventPump::pushText("Robo");
  // The two bytes are one UTF-8 character, which must come through unsplit. Both text events fall
  // in one frame and are joined in the order they were pushed.
  EventPump::pushText("t\xC3\xA9");
  nextFrame();
  EXPECT_EQ(input.typedText(), "Robot\xC3\xA9");
  EXPECT_FALSE(pump.quitRequested());
  EventPump::pushQuit();
  nextFrame();
  EXPECT_TRUE(pump.quitRequested());
}

TEST_F(EventPumpTest, aConnectedGamepadsSticksBecomeInputSticksWithADeadZone) {
  VirtualGamepad pad;
  if (!pad.attached()) GTEST_SKIP() << "virtual gamepads are not available";
  nextFrame();  // sees the controller connect
  pad.setSticks({1.0f, 0.0f}, {0.0f, -1.0f});
  nextFrame();
  EXPECT_NEAR(input.stick(0).x, 1.0f, 1e-3f);
  EXPECT_NEAR(input.stick(0).y, 0.0f, 1e-3f);
  EXPECT_NEAR(input.stick(1).y, -1.0f, 1e-3f) << "stick down reads as -1";
  // (1, 1) has length 1.41 and is scaled back to 1, keeping its direction. (0.05, 0.1) has length
  // of about 0.11, small enough to read as zero.
  pad.setSticks({1.0f, 1.0f}, {0.05f, 0.1f});
  nextFrame();
  EXPECT_NEAR(glm::length(input.stick(0)), 1.0f, 1e-3f) << "a full diagonal is cut to the unit circle";
  EXPECT_EQ(input.stick(1), glm::vec2(0.0f)) << "inside the dead zone";
}

TEST_F(EventPumpTest, sticksReturnToRestWhenTheGamepadIsUnplugged) {
  {
    VirtualGamepad pad;
    if (!pad.attached()) GTEST_SKIP() << "virtual gamepads are not available";
    nextFrame();
    // Both sticks are deflected, so the zeros checked after unplugging come from a reset and not
    // from sticks that never moved.
    pad.setSticks({0, 1}, {1, 0});
    nextFrame();
    ASSERT_NEAR(input.stick(0).y, 1.0f, 1e-3f);
  }
  // The pad was destroyed at the end of the inner scope; this frame is the one that handles its
  // removal.
  nextFrame();
  EXPECT_EQ(input.stick(0), glm::vec2(0.0f));
  EXPECT_EQ(input.stick(1), glm::vec2(0.0f));
}

TEST(DesktopSticks, keysDriveTheMoveStickAndTheFurtherDeflectionWins) {
  struct Case {
    std::vector<Key> held;
    glm::vec2 stick;
    glm::vec2 expected;
  };
  // About 0.707, the component of a unit-length diagonal: left plus up gives (-0.707, 0.707)
  // rather than (-1, 1).
  const float d = std::sqrt(0.5f);
  const std::vector<Case> cases{
      {{}, {0, 0}, {0, 0}},
      {{Key::w}, {0, 0}, {0, 1}},
      {{Key::down}, {0, 0}, {0, -1}},
      {{Key::a, Key::up}, {0, 0}, {-d, d}},  // diagonals are not faster
      {{Key::a, Key::d}, {0, 0}, {0, 0}},    // opposite keys cancel
      {{Key::right, Key::d}, {0, 0}, {1, 0}},
      {{}, {0.3f, -0.2f}, {0.3f, -0.2f}},     // the stick alone
      {{Key::w}, {0.5f, 0.0f}, {0, 1}},       // a full key beats a half stick
  };
  for (const auto& c : cases) {
    Input input;
    // State goes straight into Input here, with no events or pump, and beginFrame makes it
    // readable.
    for (Key k : c.held) input.keyDown(k);
    input.setStick(0, c.stick);
    // The aim stick has the same value in every case, which shows that movement keys and the move
    // stick do not affect it.
    input.setStick(1, {0.0f, -0.75f});
    input.beginFrame();
    const glm::vec2 move = desktopMoveStick(input);
    EXPECT_NEAR(move.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(move.y, c.expected.y, 1e-5f);
    EXPECT_EQ(desktopAimStick(input), glm::vec2(0.0f, -0.75f));
  }
}

}  // namespace
}  // namespace engine
