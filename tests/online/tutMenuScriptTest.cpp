/*
 * Tests what the menu does at a first start. While "tut" is not set, a greeting leads into the
 * tutorial battle. With the tutorial done but no id, the menu asks makeid.php for one, stores it
 * with its secret and reloads; with both present, the component removes itself. Fake replies then
 * show which texts count as an id, which bring up an error and which are ignored.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "OnlineFixture.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/util/Log.h"
#include "online/tutMenuScript.h"
#include "server/ServerFixture.h"

namespace kestrune::onlinetest {
namespace {

constexpr const char* kGreeting =
    "Welcome to Kestrune, this is a battle royale game, so stay away from the red zone and be the last robot alive!";
constexpr const char* kMakeidError = "There is a problem on creating new user, please report this to developer";

class FirstRun : public OnlineFixture {
 protected:
  FirstRun() {
    // The menu holds nothing but this component, so a box that appears comes from it or from what
    // it starts.
    menu = [](World& w) { w.createEntity("tutMenu").add<tutMenuScript>(); };
  }
  bool tutMenuPresent() const { return world.findByName("tutMenu") != nullptr; }
};

TEST_F(FirstRun, AFreshInstallIsGreetedAndAnyAnswerLeadsToTheBattleOneSecondLater) {
  // Both rounds share one world and its preferences. The second works because the greeting depends
  // on "tut", which the first round leaves unset.
  for (bool closedOtherwise : {false, true}) {
    SCOPED_TRACE(closedOtherwise ? "box closed otherwise" : "start tutorial pressed");
    if (closedOtherwise) {
      world.loadScene(1);  // a fresh menu, as after a restart
      frame();
      frame();
    } else {
      boot();
      frame();
    }
    ASSERT_TRUE(boxShown());
    EXPECT_EQ(boxMessage(), kGreeting);
    EXPECT_EQ(boxTitle(), "Tutorial");
    EXPECT_EQ(boxCaptions(), std::vector<std::string>{"start tutorial"});
    EXPECT_TRUE(sentTo("makeid.php").empty()) << "no id before the tutorial";

    if (closedOtherwise) {
      UIDialogMessage::Hide();  // result -1
      frame();
    } else {
      answer(0);
    }
    // The loader dialog is modal: its opening marks the move through the loader.
    frames(0.9);
    // The wait of 1 s is checked from both sides: 0.9 s after the answer nothing has opened, and
    // after 0.2 s more the loader has.
    EXPECT_FALSE(UIDialogMessage::isModalShow) << "nothing before 1 s";
    frames(0.2);
    EXPECT_TRUE(UIDialogMessage::isModalShow) << "the loader opened";
    EXPECT_EQ(levelLoader::ins->gotoscene, 2);
    ASSERT_TRUE(framesUntil([&] { return world.activeSceneIndex() == 2; }));
    EXPECT_EQ(prefs.getInt("myid"), 0);
    // The next round expects isModalShow to be false before its second is over, so the loader must
    // have closed by then.
    frames(0.5);  // the loader closes
  }
}

// The unfinished tutorial outranks the id: a stored "myid" alone neither removes the component nor
// holds back the greeting.
TEST_F(FirstRun, AnIdDoesNotSkipTheGreetingWhileTheTutorialIsUnfinished) {
  prefs.setInt("myid", 77);
  boot();
  frame();
  EXPECT_TRUE(boxShown());
  EXPECT_EQ(boxMessage(), kGreeting);
  EXPECT_TRUE(tutMenuPresent());
}

TEST_F(FirstRun, WithTheTutorialDoneAndAnIdTheComponentRemovesItselfAndAsksNothing) {
  prefs.setInt("tut", 1);
  prefs.setInt("myid", 77);
  boot();
  frames(0.2);
  EXPECT_FALSE(tutMenuPresent());
  EXPECT_FALSE(boxShown());
  EXPECT_TRUE(sentTo("makeid.php").empty());
}

// Follows the id from the request to its use: one request, id and secret stored, menu reloaded,
// and the secret then accepted by the server.
TEST_F(FirstRun, AfterTheTutorialTheServerHandsOutAnIdAndItsSecretAndTheMenuReloads) {
  server::test::ServerFixture server;
  serverUrl = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
  prefs.setInt("tut", 1);
  engine::log::Capture log;
  boot();
  // The first load of scene 1 comes from boot(), so the second is the reload that follows the new
  // id.
  ASSERT_TRUE(framesUntil([&] { return loads[1] >= 2; })) << "the menu loads anew";
  frames(0.2);

  const auto requests = sentTo("makeid.php");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].form, fields({{"doid", "1"}}));
  EXPECT_EQ(requests[0].url, serverUrl + "makeid.php");
  const int id = prefs.getInt("myid");
  ASSERT_GT(id, 0);
  const std::string secret = storedSecret();
  ASSERT_EQ(secret.size(), 64u);
  // The reload builds the component again; this time it finds "tut" and an id and removes itself.
  EXPECT_FALSE(tutMenuPresent()) << "the reloaded menu has an id and drops the first-run logic";
  EXPECT_FALSE(boxShown());

  EXPECT_TRUE(log.contains("make id"));
  // The id may be logged, and exactly once, while the secret must stay out of the log.
  EXPECT_EQ(log.count("madeid : " + std::to_string(id)), 1u);
  EXPECT_FALSE(log.contains(secret)) << "the device secret never reaches the log";

  // The stored secret is the one the server keeps for this id: it may change the account.
  EXPECT_EQ(server.post("/setname.php", {{"myid", std::to_string(id)}, {"username", "Pilot"}}, secret).body, "ok/Pilot");
}

TEST_F(FirstRun, AnUnreachableServerShowsNothingAndTheIdRequestIsRepeated) {
  prefs.setInt("tut", 1);  // serverUrl points at a closed port
  boot();
  frames(3.5);
  // With one request per second, 3.5 s leaves room for about four; asking for three allows some
  // delay.
  EXPECT_GE(sentTo("makeid.php").size(), 3u) << "repeated every second";
  EXPECT_FALSE(boxShown());
  EXPECT_EQ(prefs.getInt("myid"), 0);
  EXPECT_EQ(world.activeSceneIndex(), 1) << "the menu stays usable";
}

// Replies the real server never gives, from a fake one.
struct MakeidCase {
  // One reply and its expected effect. Stored id and error box are separate fields because some
  // replies cause neither.
  std::string reply;
  bool withSecret;
  int storedId;    // 0: nothing stored
  bool errorBox;
};

// Shows the reply in test names instead of raw bytes.
inline void PrintTo(const MakeidCase& c, std::ostream* out) { *out << '"' << c.reply << '"'; }

class MakeidReplies : public FirstRun, public ::testing::WithParamInterface<MakeidCase> {};

// Sorts replies into three groups: a positive id is stored, another number shows the error, and
// text that is no int changes nothing.
TEST_P(MakeidReplies, StoreAPositiveIdShowAnErrorForTheRestAndIgnoreNonNumbers) {
  const MakeidCase& c = GetParam();
  const std::string secret(64, 'b');
  TestHttpServer fake([&c, secret](const ReceivedRequest& request) {
    if (request.target != "/makeid.php") return ServerReply::text("ok");
    ServerReply reply = ServerReply::text(c.reply);
    if (c.withSecret) reply.headers.emplace_back("X-Kestrune-Device-Secret", secret);
    return reply;
  });
  serverUrl = fake.url();
  prefs.setInt("tut", 1);
  // Differs from the secret the fake server sends, so the checks below can tell an old secret, a
  // new one and a removed one apart.
  prefs.setString(deviceSecret::prefsKey, std::string(64, 'a'));  // left over from an interrupted start
  engine::log::Capture log;
  boot();
  frames(0.5);

  EXPECT_EQ(prefs.getInt("myid"), c.storedId);
  EXPECT_EQ(boxShown(), c.errorBox);
  if (c.errorBox) {
    EXPECT_EQ(boxMessage(), kMakeidError);
    EXPECT_EQ(boxTitle(), "Error");
    EXPECT_EQ(boxCaptions(), std::vector<std::string>{"ok"});
  }
  if (c.storedId != 0) {
    EXPECT_EQ(loads[1], 2) << "the menu reloads once";
    // Without a secret in the reply, the old one has to go: it does not belong to the new id.
    EXPECT_EQ(storedSecret(), c.withSecret ? secret : "") << "never an old secret beside a new id";
    EXPECT_TRUE(log.contains("madeid : " + std::to_string(c.storedId)));
  } else {
    EXPECT_EQ(loads[1], 1);
    // When no id is stored, the old secret stays, even though these replies carried a new one.
    EXPECT_EQ(storedSecret(), std::string(64, 'a')) << "untouched";
    EXPECT_FALSE(log.contains("madeid"));
  }
  EXPECT_EQ(sentTo("makeid.php").size(), 1u) << "a reply ends the request, whatever it says";
}

// "0" and "-3" are valid numbers but not positive, so they bring the error box. 99999999999 does
// not fit an int and is ignored like "abc". White space around the number and a plus sign are
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, MakeidReplies,
    ::testing::Values(MakeidCase{"42", true, 42, false}, MakeidCase{" 42\r\n", true, 42, false},
                      MakeidCase{"+42", true, 42, false}, MakeidCase{"42", false, 42, false},
                      MakeidCase{"0", true, 0, true}, MakeidCase{"-3", true, 0, true},
                      MakeidCase{"abc", true, 0, false}, MakeidCase{"", true, 0, false},
                      MakeidCase{"42abc", true, 0, false}, MakeidCase{"4 2", true, 0, false},
                      MakeidCase{"99999999999", true, 0, false}));

}  // namespace
}  // namespace kestrune::onlinetest
