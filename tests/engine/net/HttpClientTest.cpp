/*
 * Drives the HTTP client against a small local server and checks both ends: what the server
 * received and what the callback was handed. A request is sent, the client is polled until the
 * response arrives, and the callback runs during one of those polls. Most tests poll the client
 * directly, while one lets the world's frame loop do it. Besides the plain exchange they cover
 * form encoding, failures, timeouts, cancelling and header values that must not go out.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "engine/net/TestHttpServer.h"

namespace engine::testing {
namespace {

using net::HttpClient;
using net::HttpRequest;
using net::HttpResponse;

TEST(FormEncoding, EncodesEachByteAsAnHtmlFormDoes) {
  struct Case {
    std::string text;
    std::string encoded;
  };
  // HTML forms have rules of their own: a space becomes a plus and the asterisk stays, while the
  // tilde, which ordinary URL encoding leaves alone, is escaped.
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"a b", "a+b"},
      {"*-._", "*-._"},
      {"~!'()", "%7E%21%27%28%29"},
      {"a&b=c+d", "a%26b%3Dc%2Bd"},
      {"100%", "100%25"},
      {"x/y?z#", "x%2Fy%3Fz%23"},
      {"\xC3\xBC\xE2\x82\xAC", "%C3%BC%E2%82%AC"},  // UTF-8 bytes of two letters
      {"line\r\nbreak", "line%0D%0Abreak"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(net::encodeFormComponent(c.text), c.encoded) << c.text;
}

TEST(FormEncoding, KeepsTheFieldOrderAndEmptyValues) {
  // The names are out of alphabetical order on purpose, so sorting the fields would show. An empty
  // value keeps its equals sign.
  EXPECT_EQ(net::encodeForm({{"zeta", "1"}, {"alpha", ""}, {"mid", "a b"}}), "zeta=1&alpha=&mid=a+b");
  EXPECT_EQ(net::encodeForm({}), "");
}

// A client on a headless World, polled directly between pretend frames.
struct HttpFixture : ::testing::Test {
  World world;
  // Refers to a system owned by the world, so the world has to be declared first: members are
  // initialised in order of declaration.
  HttpClient& client = world.ensureSystem<HttpClient>();

  // Sends one request and polls until it is answered. An empty result means that no callback came
  // within the given seconds, which is different from a response that reports a failure.
  std::optional<HttpResponse> post(HttpRequest request, double seconds = 5.0) {
    std::optional<HttpResponse> result;
    client.send(std::move(request), [&](const HttpResponse& r) { result = r; });
    pumpUntil([&] { client.poll(); }, [&] { return result.has_value(); }, seconds);
    return result;
  }
};

TEST_F(HttpFixture, PostsTheFormWithAFixedLengthAndHandsBackBodyAndHeaders) {
  TestHttpServer server([](const ReceivedRequest&) {
    // The spaces and the line break around the text are there to show that the body is handed over
    // as it came.
    ServerReply reply = ServerReply::text("  42/ok \n");
    reply.headers.emplace_back("X-Device-Token", "abc123");
    return reply;
  });
  HttpRequest request;
  request.url = server.url() + "api/getinfo.php";
  request.form = {{"myid", "7"}, {"email", "a b@c.de"}, {"emailcode", "\xC3\xBC&="}};
  request.headers = {{"X-Extra", "hello"}};
  const auto response = post(request);
  ASSERT_TRUE(response.has_value());
  EXPECT_TRUE(response->ok) << response->error;
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->body, "  42/ok \n") << "not trimmed";
  EXPECT_EQ(response->header("x-device-token"), "abc123") << "names compare without case";
  EXPECT_EQ(response->header("X-Absent"), std::nullopt);

  ASSERT_EQ(server.requestCount(), 1u);
  const ReceivedRequest got = server.requests()[0];
  EXPECT_EQ(got.method, "POST");
  EXPECT_EQ(got.target, "/api/getinfo.php");
  EXPECT_EQ(got.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(got.body, "myid=7&email=a+b%40c.de&emailcode=%C3%BC%26%3D");
  // The length counts the encoded bytes. Together with the absent Transfer-Encoding it shows that
  // the body was not sent in chunks.
  EXPECT_EQ(got.header("Content-Length"), std::to_string(got.body.size()));
  EXPECT_EQ(got.header("Transfer-Encoding"), std::nullopt);
  EXPECT_EQ(got.header("X-Extra"), "hello");
}

TEST_F(HttpFixture, EmptyAndLongFormsKeepAFixedLength) {
  TestHttpServer server;
  struct Case {
    net::FormFields form;
    std::string body;
  };
  const std::string longValue(3000, 'v');  // past the size at which a client may wait for 100 Continue
  // An empty form must still announce a length of 0 rather than leave the header out.
  const std::vector<Case> cases = {{{}, ""}, {{{"big", longValue}}, "big=" + longValue}};
  for (const Case& c : cases) {
    HttpRequest request;
    request.url = server.url() + "checknet.php";
    request.form = c.form;
    const auto started = std::chrono::steady_clock::now();
    const auto response = post(request);
    ASSERT_TRUE(response && response->ok);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900))
        << "the body went out without waiting for a 100 Continue";
  }
  const auto got = server.requests();
  // The posts ran one after the other, so the requests lie in the order of the cases and can be
  // compared by index.
  ASSERT_EQ(got.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(got[i].body, cases[i].body);
    EXPECT_EQ(got[i].header("Content-Length"), std::to_string(cases[i].body.size()));
    EXPECT_EQ(got[i].header("Transfer-Encoding"), std::nullopt);
    EXPECT_EQ(got[i].header("Expect"), std::nullopt);
  }
}

TEST_F(HttpFixture, ErrorStatusesAndBrokenRepliesAreFailures) {
  struct Case {
    const char* name;
    ServerReply reply;
    long status;
  };
  // In the last case the status line already said 200 when the connection broke, so the status
  // alone must not decide whether a response is ok.
  const std::vector<Case> cases = {
      {"server error", ServerReply::text("boom", 500), 500},
      {"not found", ServerReply::text("missing", 404), 404},
      {"closed mid-body", ServerReply::closeMidBody(), 200},
  };
  for (const Case& c : cases) {
    TestHttpServer server([&](const ReceivedRequest&) { return c.reply; });
    // Counted here instead of using post(), because a broken transfer must be reported once and
    // not a second time.
    int calls = 0;
    std::optional<HttpResponse> result;
    HttpRequest request;
    request.url = server.url() + "x.php";
    client.send(request, [&](const HttpResponse& r) {
      ++calls;
      result = r;
    });
    ASSERT_TRUE(pumpUntil([&] { client.poll(); }, [&] { return result.has_value(); })) << c.name;
    EXPECT_FALSE(result->ok) << c.name;
    EXPECT_EQ(result->status, c.status) << c.name;
    EXPECT_FALSE(result->error.empty()) << c.name;
    // A few more polls after the result, to give a second callback the chance to show itself.
    for (int i = 0; i < 5; ++i) client.poll();
    EXPECT_EQ(calls, 1) << c.name << ": called back once";
    EXPECT_EQ(client.inFlightCount(), 0u);
  }
}

TEST_F(HttpFixture, UnreachableServersAndForeignSchemesFail) {
  uint16_t closedPort;
  {
    // Takes a port and gives it up again at the end of the block, which leaves a number with
    // nobody listening behind it.
    TestHttpServer gone;
    closedPort = gone.port();
  }
  // This server stays up, so the ftp and https cases do reach a listener and fail over the
  // protocol, not for want of a connection.
  TestHttpServer plain;
  const std::vector<std::string> urls = {
      "http://127.0.0.1:" + std::to_string(closedPort) + "/checknet.php",
      "ftp://127.0.0.1:" + std::to_string(plain.port()) + "/checknet.php",
      "file:///etc/hostname",
      // A plain server behind an https URL: the TLS handshake cannot succeed.
      "https://127.0.0.1:" + std::to_string(plain.port()) + "/checknet.php",
  };
  for (const std::string& url : urls) {
    HttpRequest request;
    request.url = url;
    const auto response = post(request);
    ASSERT_TRUE(response.has_value()) << url;
    EXPECT_FALSE(response->ok) << url;
    // No HTTP reply was ever read, so there is no status to report.
    EXPECT_EQ(response->status, 0) << url;
  }
}

TEST_F(HttpFixture, AHangingServerTimesOutWithoutBlockingAPoll) {
  TestHttpServer server([](const ReceivedRequest&) { return ServerReply::hang(); });
  HttpRequest request;
  request.url = server.url() + "checknet.php";
  request.timeoutSeconds = 1;
  std::optional<HttpResponse> result;
  client.send(request, [&](const HttpResponse& r) { result = r; });
  const auto started = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration longestPoll{};
  // The pump would go on for 10 seconds, so it is the request's own limit of 1 second that ends
  // the wait.
  pumpUntil(
      [&] {
        const auto before = std::chrono::steady_clock::now();
        client.poll();
        // Keeps the longest single poll: the total wait would not show whether one call had
        // blocked for all of it.
        longestPoll = std::max(longestPoll, std::chrono::steady_clock::now() - before);
      },
      [&] { return result.has_value(); }, 10.0);
  ASSERT_TRUE(result.has_value());
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_FALSE(result->ok);
  EXPECT_TRUE(result->timedOut) << result->error;
  // A little under the limit of 1 second, to leave room for timer rounding.
  EXPECT_GE(waited, std::chrono::milliseconds(900));
  EXPECT_LT(waited, std::chrono::seconds(5));
  EXPECT_LT(longestPoll, std::chrono::milliseconds(200)) << "a poll never waits for the network";
}

TEST_F(HttpFixture, CancelledAndOwnerlessRequestsAreReleasedWithoutCallingBack) {
  TestHttpServer server([](const ReceivedRequest&) { return ServerReply::text("late"); });
  Entity& holder = world.createEntity("holder");
  struct Owner : Component {};
  Owner& owner = holder.add<Owner>();

  int calls = 0;
  HttpRequest request;
  request.url = server.url() + "getinfo.php";
  const auto cancelled = client.send(request, [&](const HttpResponse&) { ++calls; });
  // Tied to a component: once its entity is destroyed, the reply has nobody to go to and the
  // callback is dropped.
  client.send(request, [&](const HttpResponse&) { ++calls; }, Ref<Component>(owner));
  int kept = 0;
  // The control request. When its reply is in, the server has been answering, so silence from the
  // other two is not just a matter of waiting longer.
  client.send(request, [&](const HttpResponse&) { ++kept; });
  EXPECT_EQ(client.inFlightCount(), 3u);
  client.cancel(cancelled);
  EXPECT_FALSE(client.inFlight(cancelled));
  world.destroy(holder);
  world.step(0.02f);  // the destroy takes effect at the frame's end

  ASSERT_TRUE(pumpUntil([&] { client.poll(); }, [&] { return kept == 1; }));
  for (int i = 0; i < 10; ++i) client.poll();
  EXPECT_EQ(calls, 0);
  // Zero means that the two silent requests were let go, not merely kept from calling back.
  EXPECT_EQ(client.inFlightCount(), 0u);
}

TEST_F(HttpFixture, RepliesArriveFromALaterFrameAndCallbacksMaySendAgain) {
  TestHttpServer server([](const ReceivedRequest& r) { return ServerReply::text(r.target); });
  std::vector<std::string> replies;
  HttpRequest first;
  first.url = server.url() + "one.php";
  // Sends again from inside a callback, while the client is still busy delivering, so its list of
  // requests must stand growing at that moment.
  client.send(first, [&](const HttpResponse& r) {
    replies.push_back(r.body);
    HttpRequest second;
    second.url = server.url() + "two.php";
    client.send(second, [&](const HttpResponse& again) { replies.push_back(again.body); });
  });
  EXPECT_TRUE(replies.empty()) << "send never calls back by itself";
  // Driven by the frame loop alone: the system polls in every frame.
  ASSERT_TRUE(pumpUntil([&] { world.step(0.02f); }, [&] { return replies.size() == 2; }));
  // The server echoes each target, so the bodies show which request was answered and in what
  // order.
  EXPECT_EQ(replies, (std::vector<std::string>{"/one.php", "/two.php"}));
}

TEST_F(HttpFixture, AHeaderValueWithALineBreakIsNotSent) {
  TestHttpServer server;
  HttpRequest request;
  request.url = server.url() + "x.php";
  // Sent as it stands, the value would end its own line and start a second header, X-Injected.
  request.headers = {{"X-Good", "1"}, {"X-Bad", "a\r\nX-Injected: 1"}};
  const auto response = post(request);
  // Only the bad header is dropped; the request itself still goes out and succeeds.
  ASSERT_TRUE(response && response->ok);
  const auto got = server.requests().at(0);
  EXPECT_EQ(got.header("X-Good"), "1");
  EXPECT_EQ(got.header("X-Bad"), std::nullopt);
  EXPECT_EQ(got.header("X-Injected"), std::nullopt);
}

}  // namespace
}  // namespace engine::testing
