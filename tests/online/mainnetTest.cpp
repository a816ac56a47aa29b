/*
 * Tests the mainnet client through the world's HttpClient against a loopback TestHttpServer,
 * stepping the world one frame at a time. Transfers are finished between frames, outside game
 * time, so retry and check intervals can be measured in game seconds. Two records are compared:
 * sent holds what left the client and when, server->requests() what arrived. Scene 0 must be
 * loaded first, because building it creates the client behind mainnet::ins. An outage is played by
 * destroying the server and later starting another on the same port.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "engine/net/TestHttpServer.h"
#include "engine/prefs/Prefs.h"
#include "engine/util/Log.h"
#include "online/deviceSecret.h"
#include "online/mainnet.h"

namespace kestrune {
namespace {

using engine::testing::ReceivedRequest;
using engine::testing::ServerReply;
using engine::testing::TestHttpServer;

constexpr float kFrame = 0.1f;  // seconds per frame

// A reply for each endpoint; checknet.php answers "ok" unless told otherwise.
struct Endpoints {
  std::map<std::string, std::function<ServerReply(const ReceivedRequest&)>> replies;
  ServerReply operator()(const ReceivedRequest& request) const {
    // Keys are the last path segment: "/api/getinfo.php" looks up "getinfo.php". Without a slash,
    // npos + 1 wraps to 0 and the whole target is the key.
    auto it = replies.find(request.target.substr(request.target.rfind('/') + 1));
    return it != replies.end() ? it->second(request) : ServerReply::text("ok");
  }
};

// Has no behaviour; it gives a request something whose destruction can be tested.
struct Owner : engine::Component {};

// The loader scene holds the client and its three indicators, as the scene content does; the menu
// and the battle are empty. Each load of a scene is counted.
struct MainnetFixture : ::testing::Test {
  // Shared with the server's handler, so a reply set by a test also reaches a running server and
  // survives a restart.
  std::shared_ptr<Endpoints> endpoints = std::make_shared<Endpoints>();
  // Port 0 asks for a free port, which the next member reads back. These initialisers rely on
  // declaration order: endpoints, then server, then port.
  std::unique_ptr<TestHttpServer> server = startServer(0);
  uint16_t port = server->port();
  engine::World world;
  engine::net::HttpClient& client = world.ensureSystem<engine::net::HttpClient>();
  std::map<int, int> loads;
  // One attempt as it left the client, stamped with game time; repeats get entries of their own.
  struct Sent {
    double gameTime;
    engine::net::HttpRequest request;
  };
  std::vector<Sent> sent;

  MainnetFixture() {
    world.registerScene({0, "loader", [this](engine::SceneBuild& build) {
                           build.step([this](engine::World& w) {
                             ++loads[0];
                             engine::Entity& root = w.createEntity("net");
                             // As children of the client's entity they share its lifetime. They
                             // start hidden, so a visible one was switched on later.
                             for (const char* name : {"wifi", "nonet", "loadnet"}) root.createChild(name).setActive(false);
                             mainnet& net = root.add<mainnet>();
                             // Built from port instead of server->url(), because some tests load
                             // this scene while server is null.
                             net.serverUrl = "http://127.0.0.1:" + std::to_string(port) + "/";
                             net.wifi = root.findChild("wifi");
                             net.nonet = root.findChild("nonet");
                             net.loadnet = root.findChild("loadnet");
                           });
                         }});
    for (int index : {1, 2}) {
      world.registerScene({index, "scene" + std::to_string(index),
                           [this, index](engine::SceneBuild& build) { build.step([this, index](engine::World&) { ++loads[index]; }); }});
    }
    // Also records attempts made while the server is down, which no server could list.
    client.onSend = [this](const engine::net::HttpRequest& request) { sent.push_back({world.time().time(), request}); };
  }

  std::unique_ptr<TestHttpServer> startServer(uint16_t onPort) {
    auto handler = [endpoints = endpoints](const ReceivedRequest& request) { return (*endpoints)(request); };
    return std::make_unique<TestHttpServer>(handler, onPort);
  }
  void serverDown() { server.reset(); }
  // The same port keeps the address already given to the client valid.
  void serverUp() { server = startServer(port); }

  mainnet& net() { return *mainnet::ins; }
  bool shown(const engine::Ref<engine::Entity>& indicator) { return indicator && indicator->activeSelf(); }

  // One frame, then (outside game time) until every transfer has finished: a reply or failure
  // thus reaches its routine on the next frame, which makes game-time waits exact to a frame.
  void frame() {
    // Only the client is polled after this step, so game time stands still while the network
    // catches up, for at most 10 s of real time.
    world.step(kFrame);
    engine::testing::pumpUntil([&] { client.poll(); }, [&] { return client.inFlightCount() == 0; }, 10.0);
  }
  // Frames until `done`, at most `seconds` of game time; false when it never happened.
  template <class Done>
  bool framesUntil(Done&& done, double seconds = 10) {
    // The condition is tested before each frame and once after the last: 0.5 s means up to five
    // frames and six tests. A condition that already holds costs no frame.
    for (double t = 0; t < seconds; t += kFrame) {
      if (done()) return true;
      frame();
    }
    return done();
  }
  void frames(double seconds) {
    // The small margin keeps rounding in the summed steps from adding a frame; 0.3 s is three
    // frames.
    for (double t = 0; t < seconds - 1e-9; t += kFrame) frame();
  }
  size_t sentTo(const std::string& endpoint) const {
    size_t count = 0;
    // Matching the end of the URL makes the count independent of the base address.
    for (const Sent& s : sent) count += s.request.url.ends_with(endpoint) ? 1 : 0;
    return count;
  }
};

TEST_F(MainnetFixture, TheFirstClientSurvivesSceneLoadsAndLaterCopiesDestroyThemselves) {
  world.loadSceneNow(0);
  mainnet* first = mainnet::ins.get();
  ASSERT_NE(first, nullptr);
  // The loader comes up twice more, and each time it builds another client that has to give way to
  // the first.
  for (int index : {1, 0, 2, 0}) {
    world.loadScene(index);
    frame();
    // The first frame ends with the scene swap; the second leaves time for a surplus client to go.
    frame();
    EXPECT_EQ(mainnet::ins.get(), first) << "after loading scene " << index;
    EXPECT_EQ(world.findObjectsOfType<mainnet>(true).size(), 1u) << "after loading scene " << index;
  }
  // One load at the start and two in the loop show that copies really were built.
  EXPECT_EQ(loads[0], 3);
  ASSERT_TRUE(first->wifi) << "the indicators survive with their client";
}

TEST_F(MainnetFixture, EndpointsAreAppendedToTheBaseUrlUnlessTheyAreUrls) {
  world.loadSceneNow(0);
  // The base now has a path of its own, which shows that the endpoint is appended to it and does
  // not replace it.
  net().serverUrl = server->url() + "api/";
  const std::string direct = "http://127.0.0.1:" + std::to_string(port) + "/direct.php";
  const std::string secure = "https://127.0.0.1:" + std::to_string(port) + "/secure.php";
  struct Case {
    std::string pathName;
    std::string url;
  };
  const std::vector<Case> cases = {
      {"getinfo.php", server->url() + "api/getinfo.php"},
      {direct, direct},
      {secure, secure},
  };
  for (const Case& c : cases) {
    // Leaves the front of sent to this case's request.
    sent.clear();
    net().Connect(c.pathName, {}, {}, nullptr, false);
    // No frame has run since Connect, so the request must have been handed to the HTTP client
    // within the call.
    ASSERT_FALSE(sent.empty()) << c.pathName;
    EXPECT_EQ(sent.front().request.url, c.url) << c.pathName;
    EXPECT_EQ(sent.front().request.timeoutSeconds, 30);
  }
  frames(0.3);
  // The https case is judged by its outgoing URL alone, as the server's own address is plain http.
  bool gotPrefixed = false, gotDirect = false;
  for (const ReceivedRequest& r : server->requests()) {
    gotPrefixed |= r.target == "/api/getinfo.php";
    gotDirect |= r.target == "/direct.php";
  }
  EXPECT_TRUE(gotPrefixed);
  EXPECT_TRUE(gotDirect);
}

TEST_F(MainnetFixture, PostsTheFieldsInOrderAndDeliversTheReplyOnceWithItsLogLines) {
  endpoints->replies["setname.php"] = [](const ReceivedRequest&) { return ServerReply::text("ok/Ann \xC3\xA9\n"); };
  world.loadSceneNow(0);
  // Lets the first connectivity check finish before the log is captured.
  frame();
  engine::log::Capture log;
  std::vector<std::string> replies;
  net().Connect("setname.php", {"myid", "username"}, {"12", "Ann & \xC3\xA9"},
                [&](const std::string& reply) { replies.push_back(reply); }, false);
  EXPECT_TRUE(replies.empty()) << "Connect returns before the reply";
  ASSERT_TRUE(framesUntil([&] { return !replies.empty(); }));
  // A further second in which a second delivery would show up.
  frames(1);
  EXPECT_EQ(replies, std::vector<std::string>{"ok/Ann \xC3\xA9\n"}) << "the text as sent, once";

  // Picked by target, since the connectivity check is in the same list.
  ReceivedRequest got;
  for (const ReceivedRequest& r : server->requests()) {
    if (r.target == "/setname.php") got = r;
  }
  EXPECT_EQ(got.method, "POST");
  // Form encoding turns the blank into +, & into %26 and the two UTF-8 bytes of the accented
  // letter into %C3%A9. The order is that of the names passed to Connect.
  EXPECT_EQ(got.body, "myid=12&username=Ann+%26+%C3%A9");
  EXPECT_EQ(got.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(got.header("Content-Length"), std::to_string(got.body.size()));
  EXPECT_EQ(got.header("Transfer-Encoding"), std::nullopt);

  const auto& lines = log.lines();
  // std::find compares whole entries, so the path and the reply must each be a log line of their
  // own.
  auto path = std::find(lines.begin(), lines.end(), "setname.php");
  auto reply = std::find(lines.begin(), lines.end(), "ok/Ann \xC3\xA9\n");
  ASSERT_NE(path, lines.end());
  ASSERT_NE(reply, lines.end());
  EXPECT_LT(path, reply) << "the path before the request, the reply after it";
}

TEST_F(MainnetFixture, ConnectivityChecksSendAnEmptyFormWithTheShortTimeOut) {
  world.loadSceneNow(0);
  EXPECT_FALSE(shown(net().loadnet));
  frame();
  ASSERT_FALSE(sent.empty()) << "the first check goes out before the first frame";
  EXPECT_TRUE(sent[0].request.url.ends_with("checknet.php"));
  // Far shorter than the 30 s of other requests.
  EXPECT_EQ(sent[0].request.timeoutSeconds, 4);
  frame();
  EXPECT_FALSE(shown(net().loadnet)) << "hidden once the first check succeeded";
  // 42 frames: enough for one 4 s interval plus the frames lost to rounding, too few for two.
  frames(4.2);
  ASSERT_GE(sentTo("checknet.php"), 2u);
  // The tolerance is two and a half frames.
  EXPECT_NEAR(sent[1].gameTime - sent[0].gameTime, 4.0, 0.25) << "the periodic check follows 4 s later";
  frames(4.2);
  EXPECT_EQ(sentTo("checknet.php"), 3u) << "then one 4 s after each successful check";
  for (const ReceivedRequest& r : server->requests()) {
    EXPECT_EQ(r.body, "");
    // An empty form still states its length of zero.
    EXPECT_EQ(r.header("Content-Length"), "0");
  }
}

TEST_F(MainnetFixture, LoadnetShowsUntilTheFirstCheckSucceeds) {
  // Down before the client exists, so that even its first check fails.
  serverDown();
  world.loadSceneNow(0);
  frame();
  EXPECT_TRUE(shown(net().loadnet));
  frames(2);
  EXPECT_TRUE(shown(net().loadnet));
  serverUp();
  ASSERT_TRUE(framesUntil([&] { return !shown(net().loadnet); }, 3));
}

// Server down from the start: the first failure shows wifi, the third nonet and leaves for the
// menu, unless the menu is what is showing; one success clears everything.
struct ConnectivityWatch : MainnetFixture, ::testing::WithParamInterface<int> {};

TEST_P(ConnectivityWatch, FailedChecksShowTheIndicatorsAndReturnToTheMenu) {
  const int startScene = GetParam();
  serverDown();
  world.loadSceneNow(0);
  // The client survives this load, so the watch is tested from the battle or the menu; 0 stays in
  // the loader.
  if (startScene != 0) world.loadSceneNow(startScene);
  // Taken after the start scene is up, since starting in the menu has already counted one load.
  // From there the count stays at 1; from the loader or the battle it goes from 0 to 1.
  const int loadsOfMenu = loads[1];

  EXPECT_FALSE(shown(net().wifi));
  // The counter is looked at after each frame, so each failure can be caught before the next one
  // raises it.
  ASSERT_TRUE(framesUntil([&] { return net().checknetCounter == 1; }, 0.5));
  EXPECT_TRUE(shown(net().wifi));
  EXPECT_FALSE(shown(net().nonet));
  ASSERT_TRUE(framesUntil([&] { return net().checknetCounter == 2; }, 2));
  EXPECT_FALSE(shown(net().nonet));
  EXPECT_EQ(world.activeSceneIndex(), startScene);
  ASSERT_TRUE(framesUntil([&] { return net().checknetCounter == 3; }, 2));
  EXPECT_TRUE(shown(net().nonet));
  frame();  // the scene swap takes effect at the end of the frame that asked for it
  EXPECT_EQ(world.activeSceneIndex(), 1);
  EXPECT_EQ(loads[1], loadsOfMenu + (startScene == 1 ? 0 : 1)) << "the menu is not reloaded over itself";

  // Two failures beyond the one that led to the menu must not load it again.
  ASSERT_TRUE(framesUntil([&] { return net().checknetCounter >= 5; }, 5));
  EXPECT_EQ(loads[1], loadsOfMenu + (startScene == 1 ? 0 : 1)) << "further failures in the menu stay there";
  // No check has succeeded yet, so the loading indicator is still up.
  EXPECT_TRUE(shown(net().loadnet));

  serverUp();
  ASSERT_TRUE(framesUntil([&] { return net().checknetCounter == 0; }, 3));
  EXPECT_FALSE(shown(net().wifi));
  EXPECT_FALSE(shown(net().nonet));
  EXPECT_FALSE(shown(net().loadnet));

  serverDown();
  // After a success the next check is 4 s away, so the limit has to be longer than that.
  ASSERT_TRUE(framesUntil([&] { return net().checknetCounter == 1; }, 6));
  EXPECT_TRUE(shown(net().wifi));
  EXPECT_FALSE(shown(net().nonet)) << "the count started afresh";
}

// Loader, battle and menu, in that order.
INSTANTIATE_TEST_SUITE_P(StartingScene, ConnectivityWatch, ::testing::Values(0, 2, 1));

TEST_F(MainnetFixture, FailedRequestsAreRepeatedEverySecondUntilTheyGetThrough) {
  struct Case {
    const char* name;
    ServerReply failure;
  };
  // One failure is a complete reply with an error status, the other a connection that breaks off;
  // both must lead to the same retries.
  const std::vector<Case> cases = {{"HTTP 500", ServerReply::text("down for maintenance", 500)},
                                   {"closed mid-body", ServerReply::closeMidBody()}};
  world.loadSceneNow(0);
  frame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Held by pointer, because the handler is const and may be copied while the count has to go
    // on. The values 3, 2 and 1 fail and 0 gets the real reply, which makes four attempts.
    auto failuresLeft = std::make_shared<int>(3);
    endpoints->replies["getinfo.php"] = [failuresLeft, failure = c.failure](const ReceivedRequest&) {
      return (*failuresLeft)-- > 0 ? failure : ServerReply::text("Ann/7/1/2/3/4");
    };
    sent.clear();
    std::vector<std::string> replies;
    net().Connect("getinfo.php", {"myid"}, {"7"}, [&](const std::string& reply) { replies.push_back(reply); }, false);
    ASSERT_TRUE(framesUntil([&] { return !replies.empty(); }, 6));
    // Long enough for another attempt, if the reply had not ended them.
    frames(2);
    EXPECT_EQ(replies, std::vector<std::string>{"Ann/7/1/2/3/4"});
    std::vector<double> attempts;
    for (const Sent& s : sent) {
      if (s.request.url.ends_with("getinfo.php")) attempts.push_back(s.gameTime);
    }
    ASSERT_EQ(attempts.size(), 4u) << "three failures, then the reply";
    for (size_t i = 1; i < attempts.size(); ++i) {
      const double gap = attempts[i] - attempts[i - 1];
      EXPECT_GE(gap, 1.0 - 1e-6);
      // A failure is noticed on a later frame and the wait ends on a frame boundary, so a gap may
      // reach 1.25 s but must not fall below 1 s.
      EXPECT_LE(gap, 1.0 + 2.5 * kFrame) << "1 s after the failure was seen";
    }
    EXPECT_EQ(net().checknetCounter, 0) << "account requests leave the connectivity watch alone";
    EXPECT_FALSE(shown(net().wifi));
  }
}

TEST_F(MainnetFixture, ARequestMadeOfflineIsDeliveredOnceWhenTheServerReturns) {
  serverDown();
  world.loadSceneNow(0);
  frame();
  // Away from the menu, so that the move there can be seen at the end.
  world.loadSceneNow(2);
  int calls = 0;
  std::string got;
  net().Connect("getversion.php", {}, {}, [&](const std::string& reply) { ++calls; got = reply; }, false);
  // With a repeat about once a second, 3.5 s holds at least three attempts.
  frames(3.5);
  EXPECT_EQ(calls, 0);
  EXPECT_GE(sentTo("getversion.php"), 3u) << "repeated meanwhile";
  serverUp();
  // No frame has run since the restart, so this reply is in place before the next attempt.
  endpoints->replies["getversion.php"] = [](const ReceivedRequest&) { return ServerReply::text("6"); };
  ASSERT_TRUE(framesUntil([&] { return calls > 0; }, 3));
  // Includes the attempt that succeeded, so the number must not grow from here.
  const size_t attempts = sentTo("getversion.php");
  frames(3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got, "6");
  EXPECT_EQ(sentTo("getversion.php"), attempts) << "no further attempts after the reply";
  EXPECT_EQ(world.activeSceneIndex(), 1) << "the watch took the game to the menu meanwhile";
}

TEST_F(MainnetFixture, AReplyForADestroyedOwnerIsDropped) {
  serverDown();
  world.loadSceneNow(0);
  frame();
  world.loadSceneNow(2);
  engine::Entity& dialog = world.createEntity("dialog");
  Owner& owner = dialog.add<Owner>();
  int ownedCalls = 0;
  int freeCalls = 0;
  // The two requests meet the same outage; what matters is that one has an owner and the other
  // does not.
  net().Connect("setname.php", {"username"}, {"x"}, [&](const std::string&) { ++ownedCalls; }, false, &owner);
  net().Connect("getversion.php", {}, {}, [&](const std::string&) { ++freeCalls; }, false);
  // Time for both to fail and be repeated before the owner goes.
  frames(1.5);
  world.destroy(dialog);
  // Destruction takes effect at the end of a frame, so the attempts are counted after it.
  frame();
  const size_t ownedAttempts = sentTo("setname.php");
  serverUp();
  ASSERT_TRUE(framesUntil([&] { return freeCalls == 1; }, 3)) << "a request without an owner outlives its scene";
  frames(2);
  EXPECT_EQ(ownedCalls, 0);
  EXPECT_EQ(sentTo("setname.php"), ownedAttempts) << "no more attempts for nobody";
  // The restarted server is a new object, so this covers what arrived after the outage.
  for (const ReceivedRequest& r : server->requests()) EXPECT_NE(r.target, "/setname.php");
}

TEST_F(MainnetFixture, AReplyArrivingAfterItsOwnerWasDestroyedIsDropped) {
  endpoints->replies["getinfo.php"] = [](const ReceivedRequest&) { return ServerReply::text("late"); };
  world.loadSceneNow(0);
  frame();
  engine::Entity& panel = world.createEntity("panel");
  Owner& owner = panel.add<Owner>();
  int calls = 0;
  // Sent while the owner is alive, so here a reply does come back and it is the delivery that must
  // be dropped.
  net().Connect("getinfo.php", {}, {}, [&](const std::string&) { ++calls; }, false, &owner);
  world.destroy(panel);  // gone at the end of this frame, before the reply is read
  frames(1);
  EXPECT_EQ(calls, 0);
  // A dropped reply is not taken for a failure and repeated.
  EXPECT_EQ(sentTo("getinfo.php"), 1u);
}

TEST_F(MainnetFixture, TheDeviceSecretGoesWithEveryRequestAndNeverIntoTheLog) {
  const std::string oldSecret = std::string(64, 'a');
  const std::string newSecret = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  endpoints->replies["makeid.php"] = [newSecret](const ReceivedRequest&) {
    ServerReply reply = ServerReply::text("42");
    reply.headers.emplace_back(std::string(deviceSecret::headerName), newSecret);
    return reply;
  };
  // In the store before the first frame, because the first connectivity check must already carry
  // it.
  world.prefs().setString(deviceSecret::prefsKey, oldSecret);
  // Starts before the scene is loaded, so the lines of the first check are covered too.
  engine::log::Capture log;
  world.loadSceneNow(0);
  frame();
  bool stored = false;
  std::string body;
  // This variant hands over the whole response; the new secret is in a header, which the plain
  // text callback of Connect would not show.
  net().ConnectWithHeaders("makeid.php", {"doid"}, {"1"}, [&](const engine::net::HttpResponse& reply) {
    body = reply.body;
    stored = deviceSecret::storeFromReply(world.prefs(), reply);
  }, false);
  ASSERT_TRUE(framesUntil([&] { return !body.empty(); }, 3));
  EXPECT_EQ(body, "42");
  EXPECT_TRUE(stored);
  EXPECT_EQ(deviceSecret::stored(world.prefs()), newSecret);
  net().Connect("getinfo.php", {"myid"}, {"42"}, nullptr, false);
  frames(0.5);

  // Keeps the last value seen for each target. The next connectivity check would be 4 s away, so
  // "/checknet.php" still stands for the one made with the old secret.
  std::map<std::string, std::string> secretFor;
  for (const ReceivedRequest& r : server->requests()) {
    // The marker tells a missing header from a wrong one in a failure message.
    secretFor[r.target] = r.header(std::string(deviceSecret::headerName)).value_or("(none)");
  }
  EXPECT_EQ(secretFor["/checknet.php"], oldSecret);
  EXPECT_EQ(secretFor["/makeid.php"], oldSecret);
  EXPECT_EQ(secretFor["/getinfo.php"], newSecret) << "read from the store for every request";
  EXPECT_TRUE(log.contains("makeid.php"));
  EXPECT_TRUE(log.contains("42"));
  // Looking for the first 16 characters also catches a secret that was logged in shortened form.
  EXPECT_FALSE(log.contains(oldSecret.substr(0, 16)));
  EXPECT_FALSE(log.contains(newSecret.substr(0, 16)));
}

TEST_F(MainnetFixture, WithoutAStoredSecretNoSecretHeaderIsSent) {
  world.loadSceneNow(0);
  frames(0.3);
  // Guards the index below: with no request there would be nothing to look at.
  ASSERT_GE(server->requestCount(), 1u);
  EXPECT_EQ(server->requests()[0].header(std::string(deviceSecret::headerName)), std::nullopt);
}

TEST(deviceSecret, OnlyASendableSecretFromASuccessfulReplyIsStored) {
  struct Case {
    const char* name;
    bool ok;
    // nullopt leaves the header out; an empty string sends it without a value.
    std::optional<std::string> value;
    bool stored;
  };
  const std::vector<Case> cases = {
      {"hex secret", true, std::string(64, 'f'), true},
      {"no header", true, std::nullopt, false},
      {"empty", true, std::string(), false},
      {"with a blank", true, std::string("ab cd"), false},
      {"with a line break", true, std::string("ab\r\nX-Evil: 1"), false},
      {"too long", true, std::string(513, 'a'), false},
      {"failed reply", false, std::string(64, 'f'), false},
  };
  for (const Case& c : cases) {
    auto prefs = engine::Prefs::inMemory();
    // An earlier secret shows that a refused one leaves the store as it was instead of clearing
    // it.
    prefs->setString(deviceSecret::prefsKey, "previous");
    engine::net::HttpResponse reply;
    reply.ok = c.ok;
    reply.status = c.ok ? 200 : 500;
    // Written out instead of taken from headerName, so a change to that constant would fail here.
    if (c.value) reply.headers.emplace_back("x-kestrune-device-secret", *c.value);
    EXPECT_EQ(deviceSecret::storeFromReply(*prefs, reply), c.stored) << c.name;
    EXPECT_EQ(deviceSecret::stored(*prefs), c.stored ? *c.value : "previous") << c.name;
  }
}

TEST_F(MainnetFixture, AHangingServerTimesOutAndNeverHoldsUpAFrame) {
  endpoints->replies["checknet.php"] = [](const ReceivedRequest&) { return ServerReply::hang(); };
  world.loadSceneNow(0);
  // Set between loading and the first frame, in time for the first check, as the last line of the
  // test confirms.
  net().checknetTimeoutSeconds = 1;  // the real 4 s, shortened to keep the test quick
  std::chrono::steady_clock::duration longest{};
  for (int i = 0; i < 5; ++i) {
    const auto before = std::chrono::steady_clock::now();
    // Steps the world directly: frame() would go on polling until the hanging request had timed
    // out, and the wait would be hidden.
    world.step(kFrame);
    longest = std::max(longest, std::chrono::steady_clock::now() - before);
  }
  EXPECT_EQ(net().checknetCounter, 0) << "still waiting";
  // A frame that waited for the reply would take about the 1 s time-out, well above this limit.
  EXPECT_LT(longest, std::chrono::milliseconds(200)) << "a frame never waits for the network";
  // Steps of zero length hold game time still, so the failure has to come from the time-out in
  // real time.
  ASSERT_TRUE(engine::testing::pumpUntil([&] { world.step(0.0f); }, [&] { return net().checknetCounter == 1; }, 5));
  EXPECT_TRUE(shown(net().wifi));
  EXPECT_EQ(sent.at(0).request.timeoutSeconds, 1);
}

}  // namespace
}  // namespace kestrune
