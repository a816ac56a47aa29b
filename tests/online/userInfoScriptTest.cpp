/*
 * Drives userInfoScript from a stored player id to the six texts it fills, over real HTTP requests
 * to a local server. The fixture builds a panel whose texts hold a placeholder, and the tests
 * compare what they read afterwards, so a text the script left alone can be told from one it
 * wrote. The server address and the stored id have to be in place before the panel's scene loads.
 * One group of tests talks to the real server code, while the parameterised one uses a fake server
 * with canned replies to pin down the parsing.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "OnlineFixture.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "online/matchReport.h"
#include "online/userInfoScript.h"
#include "server/ServerFixture.h"

namespace kestrune::onlinetest {
namespace {

constexpr const char* kSceneText = "-";

class Profile : public OnlineFixture {
 protected:
  static std::string d() { return kSceneText; }
  Profile() {
    menu = [](World& w) {
      Entity& root = w.createEntity("profile");
      userInfoScript& info = root.add<userInfoScript>();
      // Iterates over the addresses of the script's pointers, so the assignment below wires the
      // script itself and not a copy.
      for (auto* text : {&info.username, &info.userxp, &info.wins, &info.kills, &info.damage, &info.gamesPlayed}) {
        Entity& child = root.createChild("text");
        *text = &child.add<ui::Text>();
        (*text)->text = kSceneText;
      }
    };
  }
  // username, experience, wins, kills, damage, games played as shown.
  std::vector<std::string> texts() {
    // Looked up afresh on each call, since loading a scene again gives another panel. The result
    // is dereferenced unchecked, so a panel must be loaded first.
    userInfoScript& info = *world.findObjectOfType<userInfoScript>();
    return {info.username->text, info.userxp->text,  info.wins->text,
            info.kills->text,    info.damage->text,  info.gamesPlayed->text};
  }
  // Stores id and secret together, as the match report and the profile both run as this player.
  // The id is narrowed to int.
  void useStoredPlayer(const server::test::Player& player) {
    prefs.setInt("myid", int(player.id));
    prefs.setString(deviceSecret::prefsKey, player.secret);
  }
};

TEST_F(Profile, ShowsTheRealServersStatisticsOfTheStoredIdIncludingAReportedMatch) {
  server::test::ServerFixture server;
  serverUrl = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
  const server::test::Player player = server.makePlayer();
  ASSERT_EQ(server.post("/setname.php", {{"myid", std::to_string(player.id)}, {"username", "Rust_Bucket"}}, player.secret)
                .body,
            "ok/Rust_Bucket");
  useStoredPlayer(player);
  world.loadSceneNow(0);  // the client only, so that the report goes out before the profile
  frame();
  std::vector<std::string> replies;
  // The order here differs from the panel's: 38 comes last in the report but is shown second, as
  // experience, while 3 and 250.5 come back as kills and damage. Games played shows 1 after this
  // one report.
  ASSERT_TRUE(reportMatch({1, 3, 250.5, 38}, [&](const std::string& reply) { replies.push_back(reply); }));
  // Waiting for the reply keeps the profile from being requested before the server has taken the
  // report in.
  ASSERT_TRUE(framesUntil([&] { return !replies.empty(); }));
  EXPECT_EQ(replies, std::vector<std::string>{"ok"});

  world.loadScene(1);
  ASSERT_TRUE(answered("getinfo.php"));
  ASSERT_EQ(sentTo("getinfo.php").size(), 1u);
  EXPECT_EQ(sentTo("getinfo.php")[0].form, fields({{"myid", std::to_string(player.id)}}));
  EXPECT_EQ(texts(), (std::vector<std::string>{"Rust_Bucket", "38", "1", "3", "250.5", "1"}));
}

TEST_F(Profile, AnIdTheServerDoesNotKnowLeavesThePanelEmptyAndIsAskedOnce) {
  server::test::ServerFixture server;
  serverUrl = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
  server.makePlayer();  // the server knows someone, just not this device's id
  prefs.setInt("myid", 2147483647);
  boot();
  ASSERT_TRUE(answered("getinfo.php"));
  // Three more seconds give a repeated request time to show up.
  frames(3.0);
  EXPECT_EQ(sentTo("getinfo.php").size(), 1u) << "answered, so not asked again";
  EXPECT_EQ(texts(), (std::vector<std::string>{"", d(), d(), d(), d(), d()})) << "no name, no figures";
}

TEST_F(Profile, WithoutAnIdThePanelAsksNothingAndKeepsItsTexts) {
  for (int id : {0, -4}) {
    prefs.setInt("myid", id);
    // Goes back to scene 0 for each id, so that the panel loaded next starts with the id just
    // stored.
    world.loadSceneNow(0);
    frame();
    world.loadScene(1);
    frames(0.5);
    EXPECT_TRUE(sentTo("getinfo.php").empty()) << id;
    EXPECT_EQ(texts(), std::vector<std::string>(6, kSceneText)) << id;
  }
}

struct ProfileCase {
  std::string reply;
  std::vector<std::string> shown;
};

// Shows the reply in test names instead of raw bytes.
inline void PrintTo(const ProfileCase& c, std::ostream* out) { *out << '"' << c.reply << '"'; }

class ProfileReplies : public Profile, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(ProfileReplies, FillTheTextsUpToTheFirstMissingOrFaultyPart) {
  const ProfileCase& c = GetParam();
  // Other requests made while booting get a plain "ok", so the case's reply reaches the profile
  // request alone.
  TestHttpServer fake([&c](const ReceivedRequest& request) {
    return ServerReply::text(request.target == "/getinfo.php" ? c.reply : "ok");
  });
  serverUrl = fake.url();
  prefs.setInt("myid", 12);
  boot();
  ASSERT_TRUE(answered("getinfo.php"));
  EXPECT_EQ(texts(), c.shown) << '"' << c.reply << '"';
}

// Needed beside the fixture's function of the same name, which is protected and out of reach for
// the case list at namespace scope.
const std::string d = kSceneText;
// Numbers are normalised ("007" shows 7, " +12 " shows 12), an empty name is accepted and parts
// after the sixth are ignored. A faulty part also stops those behind it: in "Ann/1.5/1/2/3/4"
// experience must be whole, so the valid 1/2/3/4 is not shown either, although damage may be 3.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileReplies,
    ::testing::Values(ProfileCase{"Ann/007/1/2/3.5/4", {"Ann", "7", "1", "2", "3.5", "4"}},
                      ProfileCase{"Ann/ +12 /1/2/3/4", {"Ann", "12", "1", "2", "3", "4"}},
                      ProfileCase{"/0/0/0/0/0", {"", "0", "0", "0", "0", "0"}},
                      ProfileCase{"Ann/1/2/3/4/5/extra/parts", {"Ann", "1", "2", "3", "4", "5"}},
                      ProfileCase{"Ann/12", {"Ann", "12", d, d, d, d}},
                      ProfileCase{"Ann/12/1/2", {"Ann", "12", "1", "2", d, d}},
                      ProfileCase{"Ann", {"Ann", d, d, d, d, d}},
                      ProfileCase{"Ann/x/1/2/3/4", {"Ann", d, d, d, d, d}},
                      ProfileCase{"Ann/1.5/1/2/3/4", {"Ann", d, d, d, d, d}}));

}  // namespace
}  // namespace kestrune::onlinetest
