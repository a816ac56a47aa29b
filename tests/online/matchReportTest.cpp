/*
 * Runs match reporting from the game's call to the server's profile. Within one world, the tests
 * check the form sent to reportmatch.php, the refusal when no id is stored, and the repetition
 * after a failure. A second fixture starts and ends whole game runs over one preferences file,
 * since an unanswered report waits there and goes out at the next start. A small forwarding server
 * loses answers on purpose, so the same report arrives several times and must still count as one
 * game.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <random>

#include "OnlineFixture.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "online/matchReport.h"
#include "server/ServerFixture.h"

namespace kestrune::onlinetest {
namespace {

class MatchReport : public OnlineFixture {
 protected:
  // One entry per callback, so the size tells how many reports were answered and a double delivery
  // would show.
  std::vector<std::string> replies;
  std::function<void(const std::string&)> collect() {
    return [this](const std::string& reply) { replies.push_back(reply); };
  }
};

// Follows one accepted and one refused report through the real server, then reads the profile back
// to see what was counted.
TEST_F(MatchReport, TheRealServerCountsAPlausibleReportAndRefusesAnImplausibleOne) {
  server::test::ServerFixture server;
  serverUrl = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
  const server::test::Player player = server.makePlayer();
  prefs.setInt("myid", int(player.id));
  prefs.setString(deviceSecret::prefsKey, player.secret);
  boot();

  ASSERT_TRUE(reportMatch({4, 2, 97.333, 11}, collect()));
  // The reply comes in a later frame, so frames run until the callback has fired.
  ASSERT_TRUE(framesUntil([&] { return replies.size() == 1; }));
  EXPECT_EQ(replies[0], "ok");
  ASSERT_EQ(sentTo("reportmatch.php").size(), 1u);
  const engine::net::FormFields form = sentTo("reportmatch.php")[0].form;
  ASSERT_EQ(form.size(), 6u);
  // The id differs from run to run. It is taken from the form itself, checked for its shape of 32
  // lowercase hex digits, and then put into the expected form below.
  const std::string reportId = form[1].second;
  EXPECT_EQ(form[1].first, "reportid");
  EXPECT_EQ(reportId.size(), 32u);
  EXPECT_EQ(reportId.find_first_not_of("0123456789abcdef"), std::string::npos) << reportId;
  EXPECT_EQ(form, fields({{"myid", std::to_string(player.id)},
                                                        {"reportid", reportId},
                                                        {"placement", "4"},
                                                        {"kills", "2"},
                                                        {"damage", "97.33"},
                                                        {"experience", "11"}}));

  // reportMatch returns true here as well: the game sends the report without judging it, and the
  // refusal arrives as the server's reply.
  ASSERT_TRUE(reportMatch({50, 99, 10, 0}, collect()));  // more kills than robots fell before it
  ASSERT_TRUE(framesUntil([&] { return replies.size() == 2; }));
  EXPECT_EQ(replies[1], "The match report is not plausible");
  EXPECT_NE(sentTo("reportmatch.php")[1].form[1].second, reportId) << "each report has an id of its own";
  EXPECT_TRUE(pendingMatchReports(prefs).empty()) << "answered reports are forgotten, refused ones too";

  // The reply splits at the slashes into six parts with an empty first one: experience 11, kills
  // 2, damage 97.33 and, last, 1 game. The refused report with its 99 kills left no trace.
  const server::test::Reply profile = server.post("/getinfo.php", {{"myid", std::to_string(player.id)}});
  EXPECT_EQ(profile.body, "/11/0/2/97.33/1") << "one game counted";
}

TEST_F(MatchReport, WithoutAnIdNothingIsSent) {
  boot();
  // False means the report was not taken on. The frames after it would reveal a request that was
  // sent late.
  EXPECT_FALSE(reportMatch({1, 0, 0, 10}, collect()));
  frames(0.3);
  EXPECT_TRUE(sentTo("reportmatch.php").empty());
}

TEST_F(MatchReport, AReportIsRepeatedUntilItGetsThroughEvenAfterTheBattleWasLeft) {
  std::atomic<int> attempts{0};
  std::string secretSeen;
  TestHttpServer fake([&](const ReceivedRequest& request) {
    // Other requests are answered before the counter, so attempts counts reports alone.
    if (request.target != "/reportmatch.php") return ServerReply::text("ok");
    secretSeen = request.header("X-Kestrune-Device-Secret").value_or("");
    // Arrivals 1 and 2 get a 503 and the third gets "ok", so delivery takes exactly three
    // attempts.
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
  // Long enough for the first attempt and two repetitions. A count of exactly 3 also shows that
  // sending stops after the answer.
  frames(3.5);
  EXPECT_EQ(attempts.load(), 3);
  EXPECT_EQ(replies, std::vector<std::string>{"ok"}) << "delivered once";
  EXPECT_EQ(secretSeen, std::string(64, 'c'));
}

// ---- across runs of the game ------------------------------------------------------------

// One run of the game, from start to quit (or kill): the loader scene with the web client, and
// the preferences in a file that outlives the run.
class GameRun {
 public:
  // The scene is loaded here, but no frame runs until frames() is called, so a caller can still
  // set preferences before the first step.
  GameRun(const std::filesystem::path& prefsFile, const std::string& serverUrl)
      : world_(std::make_unique<World>(engine::WorldOptions{.prefsFile = prefsFile})) {
    // Both lambdas hold their own copy of the address, because the constructor's reference may
    // refer to a temporary string.
    world_->registerScene({0, "loader", [serverUrl](engine::SceneBuild& build) {
                             build.step([serverUrl](World& w) { w.createEntity("net").add<mainnet>().serverUrl = serverUrl; });
                           }});
    world_->ensureSystem<engine::net::HttpClient>();
    world_->loadSceneNow(0);
  }
  World& world() { return *world_; }
  // Advances game time in steps of kFrame and, after each step, polls until no request is in
  // flight. Network delay therefore costs no game time, and a short span such as 0.3 covers the
  // same steps on a slow machine.
  void frames(double seconds) {
    auto& client = world_->ensureSystem<engine::net::HttpClient>();
    for (double t = 0; t < seconds; t += kFrame) {
      world_->step(kFrame);
      engine::testing::pumpUntil([&] { client.poll(); }, [&] { return client.inFlightCount() == 0; }, 10.0);
    }
  }

 private:
  // Destroying the world is how a run ends. The preferences file stays for the next GameRun.
  std::unique_ptr<World> world_;
};

class MatchReportAcrossRuns : public ::testing::Test {
 protected:
  MatchReportAcrossRuns() {
    std::random_device seed;
    // The random suffix keeps test processes running side by side out of each other's preferences.
    directory = std::filesystem::temp_directory_path() / ("kestrune-reports-" + std::to_string(seed()));
    std::filesystem::create_directories(directory);
  }
  ~MatchReportAcrossRuns() override { std::filesystem::remove_all(directory); }

  // Reads the counts from the server, not from the game. "/11/0/2/97.33/1" becomes "1 games, 2
  // kills"; a reply with another number of parts becomes "no profile".
  std::string gamesAndKills() {
    auto parts = server::test::splitReply(server.post("/getinfo.php", {{"myid", std::to_string(player.id)}}).body);
    return parts.size() == 6 ? parts[5] + " games, " + parts[3] + " kills" : "no profile";
  }
  // Starts a run as the same player on the same file. Writing the id and secret again leaves
  // waiting reports in place.
  std::unique_ptr<GameRun> run(const std::string& url) {
    auto game = std::make_unique<GameRun>(prefsFile(), url);
    game->world().prefs().setInt("myid", int(player.id));
    game->world().prefs().setString(deviceSecret::prefsKey, player.secret);
    return game;
  }
  std::filesystem::path prefsFile() const { return directory / "prefs.sqlite"; }
  std::string serverUrl() const { return "http://127.0.0.1:" + std::to_string(server.port()) + "/"; }

  std::filesystem::path directory;
  // Must stay declared before player, whose initializer calls makePlayer() on it.
  server::test::ServerFixture server;
  server::test::Player player = server.makePlayer();
};

TEST_F(MatchReportAcrossRuns, AReportTheServerNeverGotIsSentAtTheNextStartExactlyOnce) {
  {
    auto offline = run("http://127.0.0.1:9/");  // nothing listens there
    offline->frames(0.1);
    ASSERT_TRUE(reportMatch({3, 2, 40.5, 9}));
    // Time for the first attempt to fail and be repeated. The report must still be listed once,
    // however often it was tried.
    offline->frames(1.5);
    ASSERT_EQ(pendingMatchReports(offline->world().prefs()).size(), 1u);
  }  // the game quits with the report unanswered
  EXPECT_EQ(gamesAndKills(), "0 games, 0 kills");

  {
    auto online = run(serverUrl());
    // Nothing calls reportMatch in this run, so the game that gets counted can come only from the
    // preferences file.
    online->frames(0.5);
    EXPECT_EQ(gamesAndKills(), "1 games, 2 kills");
    EXPECT_TRUE(pendingMatchReports(online->world().prefs()).empty()) << "forgotten once answered";
  }
  {
    auto again = run(serverUrl());
    again->frames(0.5);
  }
  EXPECT_EQ(gamesAndKills(), "1 games, 2 kills") << "a third start sends nothing";
}

TEST_F(MatchReportAcrossRuns, AReportWhoseAnswerWasLostIsCountedOnce) {
  // Between the game and the server: every report reaches the server, but the answers to the
  // first two never come back (the game sees a failure).
  std::atomic<int> forwarded{0};
  TestHttpServer lossy([&](const ReceivedRequest& request) {
    httplib::Client upstream("127.0.0.1", server.port());
    httplib::Headers headers;
    // The forwarded request is built anew, so the player's secret has to be copied over by hand.
    if (auto secret = request.header(server::test::secretHeader)) headers.emplace(server::test::secretHeader, *secret);
    auto result = upstream.Post(request.target, headers, request.body, "application/x-www-form-urlencoded");
    if (!result) return ServerReply::text("upstream down", 502);
    // Counted after the server has answered, so a report that could not be forwarded is left out.
    // The target is tested first, which keeps other requests from raising the count.
    if (request.target == "/reportmatch.php" && ++forwarded <= 2) return ServerReply::text("lost", 503);
    return ServerReply::text(result->body, result->status);
  });
  {
    auto game = run(lossy.url());
    game->frames(0.1);
    ASSERT_TRUE(reportMatch({1, 4, 100, 30}));
    // Short enough that the repetition has not started when the run ends.
    game->frames(0.3);
    ASSERT_EQ(forwarded.load(), 1) << "the first attempt arrived";
  }  // killed before the repetition
  EXPECT_EQ(gamesAndKills(), "1 games, 4 kills");
  {
    // The next start sends it again; that answer is lost too, and the repetition gets through.
    auto game = run(lossy.url());
    // Covers two sends: the one at the start, which is arrival 2 and loses its answer, and its
    // repetition, arrival 3, which is answered.
    game->frames(2.0);
    EXPECT_EQ(forwarded.load(), 3);
    EXPECT_TRUE(pendingMatchReports(game->world().prefs()).empty());
  }
  EXPECT_EQ(gamesAndKills(), "1 games, 4 kills") << "three arrivals, one game";
}

}  // namespace
}  // namespace kestrune::onlinetest
