/*
 * Checks that opening a link hands it to a program as one untouched argument, and that refused
 * links start nothing. The openURL tests swap in a launcher that records each argument list and
 * returns a chosen result, while the spawnDetached test starts a real process and reads the
 * failure from the captured log. Launcher and scheme query are set through free functions, so a
 * replacement outlasts its test unless it is reset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/system/UrlOpener.h"
#include "engine/util/Log.h"

namespace engine::system {
namespace {

// Replaces the launcher for one test, so no browser or store app starts.
class RecordingLauncher {
 public:
  explicit RecordingLauncher(bool succeed = true) {
    // The lambda keeps this, so the recorder must stay where it was built; the destructor removes
    // the launcher before calls is destroyed.
    setLauncher([this, succeed](const std::vector<std::string>& argv) {
      calls.push_back(argv);
      return succeed;
    });
  }
  ~RecordingLauncher() { setLauncher(nullptr); }
  std::vector<std::vector<std::string>> calls;
};

TEST(OpenUrl, HandsEachLinkOverAsOneArgumentOfXdgOpen) {
  // Store links go over as they are; shell syntax stays literal because no shell is involved.
  const std::vector<std::string> links = {
      "market://search?q=pub:Lumbrisk",
      "bazaar://details?id=com.kestrune.game",
      "https://example.org/a b?x=1&y=2",
      "market://details?id=x; rm -rf ~ $(reboot) `id` | cat > /tmp/f",
  };
  for (const std::string& link : links) {
    // A new recorder for each link starts with no calls, so the count of 1 belongs to this link.
    RecordingLauncher launcher;
    EXPECT_TRUE(openURL(link)) << link;
    ASSERT_EQ(launcher.calls.size(), 1u) << link;
    EXPECT_EQ(launcher.calls[0], (std::vector<std::string>{"xdg-open", link}));
  }
}

TEST(OpenUrl, RefusesEmptyLinksAndLinksThatWouldReadAsOptions) {
  RecordingLauncher launcher;
  EXPECT_NE(openURL("").error().find("empty link"), std::string::npos);
  EXPECT_NE(openURL("--help").error().find("refusing a link"), std::string::npos);
  EXPECT_NE(openURL("-x").error().find("refusing a link"), std::string::npos);
  // One recorder spans all three refusals: a link must be rejected before the launcher is reached.
  EXPECT_TRUE(launcher.calls.empty());
}

TEST(OpenUrl, ReportsALauncherThatCannotStartWithoutThrowing) {
  RecordingLauncher launcher(false);
  const Result<void> opened = openURL("market://details?id=com.kestrune.game");
  EXPECT_FALSE(opened);
  EXPECT_EQ(launcher.calls.size(), 1u);
  EXPECT_NE(opened.error().find("could not open market://details?id=com.kestrune.game"), std::string::npos);
}

TEST(SpawnDetached, StartsAProgramFromPathAndReportsAMissingOne) {
  EXPECT_TRUE(spawnDetached({"true"}));
  log::Capture capture;
  EXPECT_FALSE(spawnDetached({"kestrune-no-such-program-here", "market://x"}));
  EXPECT_TRUE(capture.contains("cannot start kestrune-no-such-program-here"));
  EXPECT_FALSE(spawnDetached({}));
  EXPECT_FALSE(spawnDetached({""}));
}

TEST(OpenUrl, SchemesAreAskedOfTheSystemOrOfWhatReplacedIt) {
  // Nothing that is not a scheme reaches a program.
  for (const char* bad : {"", "mar ket", "market;id", "https/x"}) EXPECT_FALSE(canOpenScheme(bad)) << bad;
  {
    RecordingLauncher launcher;  // stands for the whole system
    EXPECT_TRUE(canOpenScheme("market"));
    setSchemeQuery([](std::string_view scheme) { return scheme == "https"; });
    EXPECT_FALSE(canOpenScheme("market")) << "a replaced question wins";
    EXPECT_TRUE(canOpenScheme("https"));
    // Reset by hand, because the recorder's destructor restores just the launcher.
    setSchemeQuery(nullptr);
  }
}

}  // namespace
}  // namespace engine::system
