/*
 * Runs fitWindowSize over a table of wanted and usable sizes and compares each result with the
 * expected opened size.
 */
#include <gtest/gtest.h>

#include "engine/platform/Window.h"

namespace engine {
namespace {

// The game's window never opens larger than the desktop can show.
TEST(WindowSize, AWindowThatDoesNotFitIsMadeSmallerKeepingItsShape) {
  struct Case {
    const char* name;
    glm::ivec2 wanted, usable, opened;
  };
  for (const Case& c : {
           // The smaller ratio scales both sides and fractions are dropped: 600/720 turns 1280
           // into 1066.67, so 1066. An area of 0 x 0 leaves the wanted size alone.
           Case{"fits", {1280, 720}, {1920, 1040}, {1280, 720}},
           Case{"exactly the area", {1280, 720}, {1280, 720}, {1280, 720}},
           Case{"too wide for 4:3", {1280, 720}, {1024, 768}, {1024, 576}},
           Case{"too tall", {1280, 720}, {1366, 600}, {1066, 600}},
           Case{"both, height decides", {1920, 1080}, {1280, 700}, {1244, 700}},
           Case{"unknown area", {1280, 720}, {0, 0}, {1280, 720}},
       }) {
    EXPECT_EQ(fitWindowSize(c.wanted, c.usable), c.opened) << c.name;
  }
}

}  // namespace
}  // namespace engine
