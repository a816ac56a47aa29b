// The windowed main loop: headless fallback, frame count, quit request and screenshot errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "content/WindowRun.h"
#include "engine/render/GlTestSupport.h"
#include "engine/render/Image.h"
#include "engine/system/Application.h"

namespace kestrune::content {
namespace {

// Runs the windowed main loop in process and checks its exit code, its output and error text, and
// the picture it can leave behind. The run helper passes string streams to runWindowed and hands
// all three results to a test; one test steps a BattleWindow frame by frame instead. The quit
// request and the target frame rate are set through free functions and outlive a window, so the
// tests that change them put them back.
struct RunResult {
  int code;
  std::string out;
  std::string err;
};

RunResult run(const WindowRunOptions& options) {
  std::ostringstream out;
  std::ostringstream err;
  const int code = runWindowed(options, out, err);
  return {code, out.str(), err.str()};
}

TEST(WindowRun, HeadlessRunsTheAskedFramesAndSumsUp) {
  WindowRunOptions options;
  options.headless = true;
  options.frames = 5;
  options.seed = 3;
  const RunResult r = run(options);
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("frames=5"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("seed=3"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "") << "asked for headless: no fallback line";
}

TEST(WindowRun, TheWholeGameClosesWithoutABattleSummary) {
  WindowRunOptions options;
  options.headless = true;
  options.frames = 5;
  options.wholeGame = true;
  const RunResult r = run(options);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "") << "no summary line";
}

TEST(WindowRun, ScreenshotNeedsAFrameCountAndAWindow) {
  WindowRunOptions options;
  options.headless = true;
  options.screenshot = "never.png";
  // Exit code 2 goes with the missing frame count. With frames set, the same headless options give
  // 1 and an error saying the picture was not written.
  const RunResult noFrames = run(options);
  EXPECT_EQ(noFrames.code, 2);
  EXPECT_NE(noFrames.err.find("--frames"), std::string::npos) << noFrames.err;

  options.frames = 2;
  const RunResult headless = run(options);
  EXPECT_EQ(headless.code, 1);
  EXPECT_NE(headless.err.find("not written"), std::string::npos) << headless.err;
  EXPECT_FALSE(std::filesystem::exists("never.png"));
}

TEST(WindowRun, AQuitRequestEndsTheLoop) {
  WindowRunOptions options;
  options.headless = true;
  options.frames = 0;  // until quit
  BattleWindow battle(options);
  EXPECT_TRUE(battle.frame(0.02f));
  engine::system::requestQuit();
  EXPECT_FALSE(battle.frame(0.02f));
  // Left standing, the request would end the loop of a later test in the same process.
  engine::system::clearQuitRequest();
}

class BattleRenderRunTest : public engine::rendertest::GlTest {};

TEST_F(BattleRenderRunTest, WindowedRunWritesTheLastFrame) {
  requireDisplay();
  // A skip inside requireDisplay leaves only that function, so the test has to return by itself.
  if (IsSkipped()) return;
  WindowRunOptions options;
  options.frames = 4;
  options.fixedFrameSeconds = 0.02f;
  options.screenshot = engine::rendertest::artifact("window-run.png");
  // A picture left by an earlier run would otherwise satisfy the checks below.
  std::filesystem::remove(options.screenshot);
  const int previousRate = engine::system::targetFrameRate();
  engine::system::setTargetFrameRate(0);  // no pacing in the test
  RunResult r;
  {
#if defined(__SANITIZE_ADDRESS__)
    // Allocations made on this thread while the object lives are kept out of the leak report, so
    // the block holds just the run.
    __lsan::ScopedDisabler noLeakCheck;
#endif
    r = run(options);
  }
  engine::system::setTargetFrameRate(previousRate);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("running headless"), std::string::npos) << r.err;
  const auto image = engine::loadPng(options.screenshot);
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->width, 1280);
  EXPECT_EQ(image->height, 720);
}

}  // namespace
}  // namespace kestrune::content
