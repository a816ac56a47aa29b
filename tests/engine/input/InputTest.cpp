/*
 * Queues key, pointer and back events on a world's input and steps the world to see them arrive. A
 * step takes in what was queued since the last one; pressed and released hold for that frame, held
 * lasts until the release.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace engine {
namespace {

TEST(Input, EventsTakeEffectAtTheNextFrameAndLastOneFrame) {
  World world;
  Input& input = world.input();
  input.pressBack();
  input.tap({10, 20});
  EXPECT_FALSE(input.backPressed()) << "queued until the frame starts";
  world.step(0.02f);
  EXPECT_TRUE(input.backPressed());
  EXPECT_TRUE(input.pointerPressed());
  EXPECT_TRUE(input.pointerReleased()) << "a press and release within one frame are both seen";
  // The release arrived in the same frame, so nothing is held although the press was seen.
  EXPECT_FALSE(input.pointerHeld());
  EXPECT_EQ(input.pointerPosition(), glm::vec2(10, 20));
  world.step(0.02f);
  EXPECT_FALSE(input.backPressed());
  EXPECT_FALSE(input.pointerPressed());
}

TEST(Input, HeldKeysAndPointerStayUntilReleased) {
  World world;
  Input& input = world.input();
  input.keyDown(Key::w);
  input.pointerDown({1, 1});
  world.step(0.02f);
  EXPECT_TRUE(input.keyPressed(Key::w));
  world.step(0.02f);
  EXPECT_TRUE(input.keyHeld(Key::w));
  EXPECT_FALSE(input.keyPressed(Key::w));
  EXPECT_TRUE(input.pointerHeld());
  EXPECT_FALSE(input.pointerPressed());
  input.keyUp(Key::w);
  input.pointerMove({5, 5});
  // The release carries its own position, which replaces the (5, 5) of the move queued before it.
  input.pointerUp({6, 6});
  world.step(0.02f);
  EXPECT_FALSE(input.keyHeld(Key::w));
  EXPECT_TRUE(input.pointerReleased());
  EXPECT_EQ(input.pointerPosition(), glm::vec2(6, 6));
}

}  // namespace
}  // namespace engine
