/*
 * Checks that log lines reach captures and files, one at a time or from several threads. A Capture
 * records from its construction to the end of its scope. The stderr switch is process-wide, so
 * tests that turn it off turn it on again.
 */
#include "engine/util/Log.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace log = engine::log;

TEST(Log, CaptureSeesEveryLevelAndNestedCapturesEachSeeLines) {
  log::Capture outer;
  log::line("make id");
  {
    log::Capture inner;
    log::warn("prefs moved");
    log::line("madeid : 12");
    // A capture holds the bare message; the level tag appears only in the file output tested
    // below.
    EXPECT_EQ(inner.lines(), (std::vector<std::string>{"prefs moved", "madeid : 12"}));
  }
  log::error("after inner");
  EXPECT_EQ(outer.lines().size(), 4u);
  EXPECT_TRUE(outer.contains("prefs moved"));
  EXPECT_TRUE(outer.contains("madeid"));
  EXPECT_FALSE(outer.contains("nothing like this"));
  // Counts the lines containing the text: "make id" and "madeid : 12".
  EXPECT_EQ(outer.count("id"), 2u);
}

TEST(Log, LinesFromOtherThreadsAreAllCaptured) {
  log::toStderr(false);
  log::Capture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 200; ++i) log::line("worker line");
    });
  }
  // Joined before counting, or lines could still be on their way: 4 threads * 200 lines.
  for (auto& thread : threads) thread.join();
  log::toStderr(true);
  EXPECT_EQ(capture.count("worker line"), 800u);
}

TEST(Log, FileOutputGetsPlainLinesAndLevelledMessages) {
  const auto dir = std::filesystem::temp_directory_path() / ("kestrune-log-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  // The folder was just removed, so toFile() has to create it together with "sub".
  const auto file = dir / "sub" / "game.log";
  log::toStderr(false);
  log::toFile(file);
  log::line("set des");
  log::warn("careful");
  log::toFile(dir / "other.log");  // the first file stops receiving lines
  log::line("only in other");
  log::toStderr(true);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "set des\n[warn] careful\n");
  std::filesystem::remove_all(dir);
}

TEST(Log, UnopenableFileIsReportedNotThrown) {
  log::Capture capture;
  log::toStderr(false);
  // Folders cannot be created under /proc, so opening fails.
  log::toFile("/proc/kestrune-cannot/exist.log");
  log::toStderr(true);
  EXPECT_TRUE(capture.contains("cannot write the log file"));
}

}  // namespace
