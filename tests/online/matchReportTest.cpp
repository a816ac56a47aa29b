#include <gtest/gtest.h>

#include <atomic>

#include "OnlineFixture.h"
#include "online/matchReport.h"
#include "server/ServerFixture.h"

namespace kestrune::onlinetest {
namespace {

class MatchReport : public OnlineFixture {
 protected:
  std::vector<std::string> replies;
  std::function<void(const std::string&)> collect() {
    return [this](const std::string& reply) { replies.push_back(reply); };
  }
};

TEST_F(MatchReport, TheRealServerCountsAPlausibleReportAndRefusesAnImplausibleOne) {
  server::test::ServerFixture server;
  serverUrl = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
  const server::test::Player player = server.makePlayer();
  prefs.setInt("myid", int(player.id));
  prefs.setString(deviceSecret::prefsKey, player.secret);
  boot();

  ASSERT_TRUE(reportMatch({4, 2, 97.333, 11}, collect()));
  ASSERT_TRUE(framesUntil([&] { return replies.size() == 1; }));
  EXPECT_EQ(replies[0], "ok");
  ASSERT_EQ(sentTo("reportmatch.php").size(), 1u);
  EXPECT_EQ(sentTo("reportmatch.php")[0].form, fields({{"myid", std::to_string(player.id)},
                                                        {"placement", "4"},
                                                        {"kills", "2"},
                                                        {"damage", "97.33"},
                                                        {"experience", "11"}}));

  ASSERT_TRUE(reportMatch({50, 99, 10, 0}, collect()));  // more kills than robots fell before it
  ASSERT_TRUE(framesUntil([&] { return replies.size() == 2; }));
  EXPECT_EQ(replies[1], "The match report is not plausible");

  const server::test::Reply profile = server.post("/getinfo.php", {{"myid", std::to_string(player.id)}});
  EXPECT_EQ(profile.body, "/11/0/2/97.33/1") << "one game counted";
}

TEST_F(MatchReport, WithoutAnIdNothingIsSent) {
  boot();
  EXPECT_FALSE(reportMatch({1, 0, 0, 10}, collect()));
  frames(0.3);
  EXPECT_TRUE(sentTo("reportmatch.php").empty());
}

TEST_F(MatchReport, AReportIsRepeatedUntilItGetsThroughEvenAfterTheBattleWasLeft) {
  std::atomic<int> attempts{0};
  std::string secretSeen;
  TestHttpServer fake([&](const ReceivedRequest& request) {
    if (request.target != "/reportmatch.php") return ServerReply::text("ok");
    secretSeen = request.header("X-Kestrune-Device-Secret").value_or("");
    return ++attempts <= 2 ? ServerReply::text("server busy, please retry", 503) : ServerReply::text("ok");
  });
  serverUrl = fake.url();
  prefs.setInt("myid", 12);
  prefs.setString(deviceSecret::prefsKey, std::string(64, 'c'));
  boot();
  world.loadScene(2);
  frame();
  ASSERT_TRUE(reportMatch({1, 5, 300, 45}, collect()));
  world.loadScene(0);  // the result dialog's OK leaves the battle at once
  frames(3.5);
  EXPECT_EQ(attempts.load(), 3);
  EXPECT_EQ(replies, std::vector<std::string>{"ok"}) << "delivered once";
  EXPECT_EQ(secretSeen, std::string(64, 'c'));
}

}  // namespace
}  // namespace kestrune::onlinetest
