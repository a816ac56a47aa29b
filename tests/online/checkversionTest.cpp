/*
 * Checks which server replies make checkversion show its update prompt, and what the prompt's
 * button opens. Each test sets serverUrl, boots, and waits for the getversion.php exchange before
 * it looks at the prompt. One test uses the real server, the others a fake with a table of
 * replies. A recording launcher stands in for the system's, so no browser starts.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "OnlineFixture.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/system/UrlOpener.h"
#include "online/checkversion.h"
#include "server/ServerFixture.h"

namespace kestrune::onlinetest {
namespace {

class VersionCheck : public OnlineFixture {
 protected:
  VersionCheck() {
    menu = [this](World& w) {
      Entity& root = w.createEntity("version");
      Entity& prompt = root.createChild("update");
      // Hidden at first, so that a visible prompt is the work of the check.
      prompt.setActive(false);
      checkversion& check = root.add<checkversion>();
      // The replies are measured against 5: 6 is newer, 5 and 4 are not.
      check.gameversion = 5;
      check.activeupdate = &prompt;
      check.marketurl = "https://store.example/kestrune";
    };
    engine::system::setLauncher([this](const std::vector<std::string>& argv) {
      opened.push_back(argv);
      return true;
    });
  }
  // The launcher captures this, so it must not outlive the fixture.
  ~VersionCheck() override { engine::system::setLauncher(nullptr); }

  checkversion& check() { return *world.findObjectOfType<checkversion>(); }
  bool promptShown() { return check().activeupdate->activeSelf(); }

  std::vector<std::vector<std::string>> opened;
};

TEST_F(VersionCheck, TheRealServersNewerVersionShowsThePromptWhoseButtonOpensTheStorePage) {
  server::ServerOptions options;
  options.newestVersion = 6;
  server::test::ServerFixture server(options);
  serverUrl = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
  boot();
  ASSERT_TRUE(answered("getversion.php"));
  ASSERT_EQ(sentTo("getversion.php").size(), 1u);
  EXPECT_TRUE(sentTo("getversion.php")[0].form.empty());
  EXPECT_TRUE(promptShown());
  EXPECT_TRUE(opened.empty());
  check().onButtonUpdate();
  // Program and address are separate arguments, compared exactly.
  EXPECT_EQ(opened, (std::vector<std::vector<std::string>>{{"xdg-open", "https://store.example/kestrune"}}));
}

struct VersionCase {
  std::string reply;
  bool prompt;
};

// Shows the reply in test names instead of raw bytes.
inline void PrintTo(const VersionCase& c, std::ostream* out) { *out << '"' << c.reply << '"'; }

class VersionReplies : public VersionCheck, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionReplies, OnlyANewerVersionNumberShowsThePrompt) {
  const VersionCase& c = GetParam();
  TestHttpServer fake([&c](const ReceivedRequest& request) {
    // Other endpoints get a plain "ok", so the version reply is all that varies.
    return ServerReply::text(request.target == "/getversion.php" ? c.reply : "ok");
  });
  serverUrl = fake.url();
  boot();
  ASSERT_TRUE(answered("getversion.php"));
  // Gives the reply time to take effect; a prompt expected to stay hidden would otherwise pass by
  // being looked at too early.
  frames(0.2);
  EXPECT_EQ(promptShown(), c.prompt) << '"' << c.reply << '"';
  EXPECT_FALSE(boxShown()) << "nothing else is shown";
  EXPECT_EQ(sentTo("getversion.php").size(), 1u);
}

// " 6\n" and "+6" count as 6, which is above 5. "6.0" and "v6" contain a 6 but show nothing, and
// -7 would expose a comparison that loses the sign.
INSTANTIATE_TEST_SUITE_P(Cases, VersionReplies,
                         ::testing::Values(VersionCase{"6", true}, VersionCase{" 6\n", true}, VersionCase{"+6", true},
                                           VersionCase{"5", false}, VersionCase{"4", false},
                                           VersionCase{"-7", false}, VersionCase{"6.0", false},
                                           VersionCase{"v6", false}, VersionCase{"", false}));

}  // namespace
}  // namespace kestrune::onlinetest
