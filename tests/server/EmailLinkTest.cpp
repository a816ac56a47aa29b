// Linking an account to an e-mail address: codes from the outbox, switching accounts, wrong,
// expired and reused codes, attempt and send limits, and what the log never holds.
#include <gtest/gtest.h>

#include "ServerFixture.h"

namespace kestrune::server::test {
namespace {

// Takes mailed codes through their whole life over HTTP: a test asks for a code with sendCode,
// reads it from the mail with takeCode, hands it back with confirm and compares the reply with the
// texts here. The fixture tests use a server with default options, while the limit tests start
// servers with small SendLimits of their own. Time moves by adding seconds to server.now, so
// expiry and the sliding window need no waiting. The order of calls matters, because wrong
// confirmations and mailed codes use up allowances.
constexpr const char* wrongCode = "The code is wrong";
constexpr const char* expiredCode = "The code has expired, please request a new one";
constexpr const char* noCode = "There is no valid code for this address, please request one";
constexpr const char* tooManyAttempts = "Too many wrong codes, please request a new one";
constexpr const char* tooManySends = "Too many codes were requested, please try again later";

std::string okId(const Player& p) { return "ok/" + std::to_string(p.id); }

// A code that is surely not the one mailed.
std::string otherCode(const std::string& code) {
  // Only the first digit changes, so the result keeps its length and stays all digits: 123456
  // becomes 223456, and 912345 becomes 012345. The code must not be empty.
  std::string c = code;
  c[0] = c[0] == '9' ? '0' : static_cast<char>(c[0] + 1);
  return c;
}

// GoogleTest builds a new fixture object for each test, so accounts, pending codes and send counts
// do not carry over from one test to the next.
class EmailLinkTest : public ::testing::Test {
 protected:
  ServerFixture server;
};

TEST_F(EmailLinkTest, ANewAddressLinksToTheRequesterAndItsCodeWorksOnce) {
  Player me = server.makePlayer();
  ASSERT_EQ(server.sendCode(me, "Me@Example.COM").body, "ok");
  auto code = server.takeCode("me@example.com");
  ASSERT_TRUE(code);
  // Addresses compare in their lower-case form.
  EXPECT_EQ(server.confirm(me, "me@EXAMPLE.com", *code).body, okId(me));
  // Success uses the code up: the repeat is answered as if none had been requested, not as a wrong
  // code.
  EXPECT_EQ(server.confirm(me, "me@example.com", *code).body, noCode);
}

TEST_F(EmailLinkTest, ConfirmingAnAddressOfAnotherAccountSwitchesThisDeviceToIt) {
  Player owner = server.makePlayer();
  ASSERT_EQ(server.post("/setname.php", {{"myid", std::to_string(owner.id)}, {"username", "Owner"}},
                        owner.secret).body,
            "ok/Owner");
  ASSERT_EQ(server.sendCode(owner, "shared@example.com").body, "ok");
  ASSERT_EQ(server.confirm(owner, "shared@example.com", *server.takeCode("shared@example.com")).body,
            okId(owner));

  Player device = server.makePlayer();
  // The reply to a known address is the same as to a fresh one.
  EXPECT_EQ(server.sendCode(device, "shared@example.com").body, "ok");
  EXPECT_EQ(server.sendCode(device, "fresh@example.com").body, "ok");
  auto code = server.takeCode("shared@example.com");
  ASSERT_TRUE(code);
  // The device asks under its own id and secret, but the reply names the owner's id and brings a
  // new secret for that account.
  Reply switched = server.confirm(device, "shared@example.com", *code);
  EXPECT_EQ(switched.body, okId(owner));
  ASSERT_EQ(switched.secret.size(), 64u);
  // The owner's secret is not passed on; each device gets one of its own, so both can stay signed
  // in.
  EXPECT_NE(switched.secret, owner.secret);

  // The handed-out secret acts for the owning account; the device's old one does not.
  Player asOwner{owner.id, switched.secret};
  EXPECT_EQ(server.post("/setname.php", {{"myid", std::to_string(owner.id)}, {"username", "Owner2"}},
                        device.secret).body,
            "This device is not signed in to this account");
  EXPECT_EQ(server.post("/setname.php", {{"myid", std::to_string(owner.id)}, {"username", "Owner2"}},
                        asOwner.secret).body,
            "ok/Owner2");
  // The first device keeps its own access, and the address stays with the owner.
  EXPECT_EQ(server.post("/setname.php", {{"myid", std::to_string(owner.id)}, {"username", "Owner3"}},
                        owner.secret).body,
            "ok/Owner3");
  // Confirming again from the owner's side must still give the owner's id, which shows that the
  // switch did not move the address to the device's first account.
  ASSERT_EQ(server.sendCode(owner, "shared@example.com").body, "ok");
  EXPECT_EQ(server.confirm(owner, "shared@example.com", *server.takeCode("shared@example.com")).body,
            okId(owner));
}

TEST_F(EmailLinkTest, AWrongCodeCountsAndTheFifthKillsTheCode) {
  Player me = server.makePlayer();
  ASSERT_EQ(server.sendCode(me, "a@example.com").body, "ok");
  std::string code = *server.takeCode("a@example.com");
  // Four wrong tries stay below the limit, so the right code still works after them.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(server.confirm(me, "a@example.com", otherCode(code)).body, wrongCode);
  EXPECT_EQ(server.confirm(me, "a@example.com", code).body, okId(me));

  ASSERT_EQ(server.sendCode(me, "b@example.com").body, "ok");
  code = *server.takeCode("b@example.com");
  // The fifth wrong try is itself still answered as wrong; the block shows on the next try, even
  // with the right code. The four misses on the first address do not count here, or the block
  // would have come sooner.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(server.confirm(me, "b@example.com", otherCode(code)).body, wrongCode);
  EXPECT_EQ(server.confirm(me, "b@example.com", code).body, tooManyAttempts);
}

TEST_F(EmailLinkTest, ACodeExpiresAfterTenMinutes) {
  Player me = server.makePlayer();
  ASSERT_EQ(server.sendCode(me, "a@example.com").body, "ok");
  std::string code = *server.takeCode("a@example.com");
  // The limit itself is already too late: at 600 seconds the code is expired, while at 599
  // seconds, tested below, it still works.
  server.now += 600;
  EXPECT_EQ(server.confirm(me, "a@example.com", code).body, expiredCode);

  ASSERT_EQ(server.sendCode(me, "a@example.com").body, "ok");
  code = *server.takeCode("a@example.com");
  server.now += 599;
  EXPECT_EQ(server.confirm(me, "a@example.com", code).body, okId(me));
}

TEST_F(EmailLinkTest, ACodeBelongsToOneAccountAndOneAddressAndANewOneReplacesIt) {
  Player me = server.makePlayer();
  Player thief = server.makePlayer();
  ASSERT_EQ(server.sendCode(me, "a@example.com").body, "ok");
  std::string first = *server.takeCode("a@example.com");
  // Neither the wrong account nor the wrong address has a code pending, so both get the no-code
  // reply instead of a wrong-code one.
  EXPECT_EQ(server.confirm(thief, "a@example.com", first).body, noCode);
  EXPECT_EQ(server.confirm(me, "b@example.com", first).body, noCode);

  ASSERT_EQ(server.sendCode(me, "a@example.com").body, "ok");
  std::string second = *server.takeCode("a@example.com");
  // Two codes can be equal by chance, and then the first would rightly be accepted. When they
  // differ, the old one counts as a wrong try against the new one.
  if (second != first) {
    EXPECT_EQ(server.confirm(me, "a@example.com", first).body, wrongCode);
  }
  EXPECT_EQ(server.confirm(me, "a@example.com", second).body, okId(me));
}

struct LimitCase {
  const char* what;
  SendLimits limits;
  // How many sends succeed before the next one is refused.
  int allowed;
  // Which send i uses: a fresh account each time, or one address for all.
  bool newAccountEach;
  bool sameAddress;
};

TEST(EmailLinkLimits, SendsAreLimitedPerAddressPerAccountAndPerClient) {
  // Each row makes one limit small and leaves the rest high enough not to interfere. As the rows
  // show, the numbers in SendLimits are sends per address and account, per account and per client,
  // then the window in seconds, then sends per address over all accounts.
  const std::vector<LimitCase> cases = {
      {"per address and account", SendLimits{3, 100, 100, 3600, 100}, 3, false, true},
      // Other accounts asking for one address meet a higher ceiling, not the pair's limit.
      {"per address over all accounts", SendLimits{3, 100, 100, 3600, 5}, 5, true, true},
      {"per account", SendLimits{100, 5, 100, 3600}, 5, false, false},
      {"per client socket", SendLimits{100, 100, 4, 3600}, 4, true, false},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.what);
    ServerOptions options;
    options.sendLimits = c.limits;
    // A new server for each row, so sends counted in one row cannot use up the limit of the next.
    ServerFixture server(options);
    Player one = server.makePlayer();
    auto send = [&](int i) {
      // A new player avoids the per-account limit and a new address avoids the per-address ones,
      // which leaves only the limit under test to be met.
      Player p = c.newAccountEach ? server.makePlayer() : one;
      std::string address = c.sameAddress ? "same@example.com" : "a" + std::to_string(i) + "@example.com";
      return server.sendCode(p, address).body;
    };
    int mailsBefore = 0;
    for (int i = 0; i < c.allowed; ++i) EXPECT_EQ(send(i), "ok") << "send " << i;
    for (const auto& entry : std::filesystem::directory_iterator(server.options().outboxDirectory)) {
      mailsBefore += entry.path().extension() == ".eml";
    }
    // The index goes on counting, so where addresses differ this one is new as well, and the
    // refusal can only come from the account or client limit.
    EXPECT_EQ(send(c.allowed), tooManySends);
    int mailsAfter = 0;
    for (const auto& entry : std::filesystem::directory_iterator(server.options().outboxDirectory)) {
      mailsAfter += entry.path().extension() == ".eml";
    }
    EXPECT_EQ(mailsAfter, mailsBefore) << "a refused send must not mail";
    // The window slides: an hour later sending works again.
    server.now += 3601;
    // 3601 seconds is one more than the 3600-second window, so the earlier sends have dropped out
    // of the count.
    EXPECT_EQ(send(c.allowed + 1), "ok");
  }
}

TEST(EmailLinkLimits, AMailThatCouldNotBeSentDoesNotCount) {
  ServerOptions options;
  options.sendLimits = SendLimits{2, 100, 100, 3600, 100};
  ServerFixture server(options);
  Player me = server.makePlayer();
  // A mail outage: every send fails, and none of them counts toward the limit.
  std::filesystem::remove_all(server.options().outboxDirectory);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(server.sendCode(me, "outage@example.com").status, 500);
  std::filesystem::create_directories(server.options().outboxDirectory);
  // The limit is 2. Had any of the five failures counted, one of these two sends would be refused;
  // the third shows that the limit still holds.
  EXPECT_EQ(server.sendCode(me, "outage@example.com").body, "ok");
  EXPECT_EQ(server.sendCode(me, "outage@example.com").body, "ok");
  EXPECT_EQ(server.sendCode(me, "outage@example.com").body, tooManySends);
}

TEST(EmailLinkLimits, TheClientAddressComesFromTheSocketNotFromAHeader) {
  ServerOptions options;
  options.sendLimits = SendLimits{100, 100, 2, 3600};
  ServerFixture server(options);
  httplib::Client client("127.0.0.1", server.port());
  // Accounts, recipients and both forwarding headers change with each request; only the loopback
  // socket stays the same. If a header decided, the third request would look like a new client and
  // pass.
  for (int i = 0; i < 3; ++i) {
    Player p = server.makePlayer();
    httplib::Headers headers{{"X-Forwarded-For", "10.0.0." + std::to_string(i)},
                             {"X-Real-IP", "10.1.0." + std::to_string(i)},
                             {secretHeader, p.secret}};
    auto result = client.Post("/regemail.php", headers,
                              encodeForm({{"myid", std::to_string(p.id)},
                                          {"sendemail", "h" + std::to_string(i) + "@example.com"}}),
                              "application/x-www-form-urlencoded");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->body, i < 2 ? "ok" : tooManySends);
  }
}

TEST_F(EmailLinkTest, TheLogNeverHoldsACodeAnAddressOrASecret) {
  Player me = server.makePlayer();
  ASSERT_EQ(server.sendCode(me, "secret.person@example.com").body, "ok");
  std::string code = *server.takeCode("secret.person@example.com");
  EXPECT_EQ(server.confirm(me, "secret.person@example.com", otherCode(code)).body, wrongCode);
  EXPECT_EQ(server.confirm(me, "secret.person@example.com", code).body, okId(me));
  // A mail that cannot be written is a server error (retried) and is logged, without the address.
  std::filesystem::remove_all(server.options().outboxDirectory);
  Reply failed = server.sendCode(me, "hidden.person@example.com");
  EXPECT_EQ(failed.status, 500);
  auto lines = server.logLines();
  // An empty log would pass the loop below without checking anything.
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    // Both addresses used here contain this word, so one search covers the linked address and the
    // one whose mail failed.
    EXPECT_EQ(line.find("person"), std::string::npos) << line;
    EXPECT_EQ(line.find(code), std::string::npos) << line;
    EXPECT_EQ(line.find(me.secret), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace kestrune::server::test
