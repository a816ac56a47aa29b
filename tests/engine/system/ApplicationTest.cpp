#include <gtest/gtest.h>

#include "engine/system/Application.h"

namespace engine::system {
namespace {

TEST(Application, IdentifierIsASettingWithADefault) {
  EXPECT_EQ(applicationIdentifier(), kDefaultApplicationIdentifier);
  setApplicationIdentifier("org.example.other");
  EXPECT_EQ(applicationIdentifier(), "org.example.other");
  setApplicationIdentifier("");  // no identifier at all would make broken store links
  EXPECT_EQ(applicationIdentifier(), kDefaultApplicationIdentifier);
}

TEST(Application, QuitIsARequestTheLoopReads) {
  clearQuitRequest();
  EXPECT_FALSE(quitRequested());
  requestQuit();
  EXPECT_TRUE(quitRequested());
  clearQuitRequest();
  EXPECT_FALSE(quitRequested());
}

TEST(Application, TargetFrameRateGivesTheFrameBudget) {
  setTargetFrameRate(60);
  EXPECT_EQ(targetFrameRate(), 60);
  EXPECT_DOUBLE_EQ(targetFrameSeconds(), 1.0 / 60.0);
  setTargetFrameRate(-5);  // no limit rather than a negative budget
  EXPECT_EQ(targetFrameRate(), 0);
  EXPECT_DOUBLE_EQ(targetFrameSeconds(), 0.0);
}

}  // namespace
}  // namespace engine::system
