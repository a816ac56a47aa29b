#pragma once
// Shared by the tests that draw real frames: a private Xvfb server per test suite, artefact
// paths, and pixel probes on screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/VirtualDisplay.h"
#include "engine/render/Image.h"
#include "engine/render/RenderDevice.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace engine::rendertest {

struct Region {
  int x0, y0, x1, y1;  // pixels, top-left origin, exclusive end
};

inline bool near(const Color& a, const Color& b, float tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

template <class Pred>
int countPixels(const Image& image, Region r, Pred pred) {
  int n = 0;
  for (int y = std::max(0, r.y0); y < std::min(image.height, r.y1); ++y)
    for (int x = std::max(0, r.x0); x < std::min(image.width, r.x1); ++x)
      if (pred(image.pixelColor(x, y))) ++n;
  return n;
}

// Bounding box of the pixels that satisfy pred (x1 < x0 when there are none).
template <class Pred>
Region boundsOf(const Image& image, Pred pred) {
  Region r{image.width, image.height, -1, -1};
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (pred(image.pixelColor(x, y))) {
        r.x0 = std::min(r.x0, x);
        r.y0 = std::min(r.y0, y);
        r.x1 = std::max(r.x1, x + 1);
        r.y1 = std::max(r.y1, y + 1);
      }
  return r;
}

inline std::string artifact(const std::string& name) {
  std::filesystem::create_directories(KESTRUNE_ARTIFACTS_DIR);
  return std::string(KESTRUNE_ARTIFACTS_DIR) + "/" + name;
}

// Opens the GL device, keeping the GL driver's process-lifetime allocations out of the leak
// report (they are the driver's, made once per process, not ours).
inline Result<std::unique_ptr<RenderDevice>> openGlDevice(int width, int height) {
#if defined(__SANITIZE_ADDRESS__)
  __lsan::ScopedDisabler noLeakCheck;
#endif
  WindowSettings settings;
  settings.width = width;
  settings.height = height;
  return openWindowDevice(settings);
}

// Base of GL test suites: one Xvfb per suite; tests skip with the reason when it cannot start.
class GlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { display_ = new VirtualDisplay(1280, 720); }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }
  void requireDisplay() {
    if (!display_->running()) GTEST_SKIP() << "Xvfb cannot start: " << display_->error();
  }
  static inline VirtualDisplay* display_ = nullptr;
};

}  // namespace engine::rendertest
