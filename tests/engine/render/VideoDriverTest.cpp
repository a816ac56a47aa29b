// Which video driver the window asks SDL for: the user's choice stands, and a plain X display
// (a test display under Xvfb) is used without probing for a Wayland compositor first.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/SdlVideo.h"

namespace engine {
namespace {

TEST(PreferredVideoDriver, X11WithoutWaylandElseSdlDecides) {
  struct Case {
    bool chosen, x11, wayland;
    const char* expected;  // null: SDL's own order
  };
  const Case cases[] = {
      {false, true, false, "x11"},   // Xvfb, a bare X session
      {false, true, true, nullptr},  // a Wayland desktop with XWayland
      {false, false, true, nullptr}, // Wayland only
      {false, false, false, nullptr},
      {true, true, false, nullptr},  // SDL_VIDEODRIVER set: never overridden
  };
  for (const Case& c : cases) {
    const char* got = preferredVideoDriver(c.chosen, c.x11, c.wayland);
    const std::string what = std::string("chosen=") + (c.chosen ? "1" : "0") + " x11=" + (c.x11 ? "1" : "0") +
                             " wayland=" + (c.wayland ? "1" : "0");
    if (c.expected) {
      ASSERT_NE(got, nullptr) << what;
      EXPECT_STREQ(got, c.expected) << what;
    } else {
      EXPECT_EQ(got, nullptr) << what;
    }
  }
}

}  // namespace
}  // namespace engine
