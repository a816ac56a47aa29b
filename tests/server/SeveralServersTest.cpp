// Several server processes on one PostgreSQL database: the guarantees of one server hold across
// all of them, since codes, attempts and limits live in the database.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <latch>
#include <thread>

#include "ServerFixture.h"

namespace kestrune::server::test {
namespace {

// A server in a child process on the fixture's database; stopped with the object.
class ChildServer {
 public:
  explicit ChildServer(const ServerOptions& options) { pid_ = startChild(options, port_); }
  ~ChildServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = -1;
};

Reply postTo(int port, const std::string& path, const Fields& fields, const std::string& secret) {
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(10);
  httplib::Headers headers;
  if (!secret.empty()) headers.emplace(secretHeader, secret);
  auto result = client.Post(path.c_str(), headers, encodeForm(fields),
                            "application/x-www-form-urlencoded");
  Reply reply;
  if (!result) return reply;
  reply.status = result->status;
  reply.body = result->body;
  reply.secret = result->get_header_value(secretHeader);
  return reply;
}

TEST(SeveralServers, CodesAndLimitsHoldAcrossTwoProcessesOnOnePostgresDatabase) {
  if (!onPostgres()) GTEST_SKIP() << "needs PostgreSQL (scripts/with-postgres)";
  // Both servers run as children, forked while this process has no threads of its own yet (a
  // fork beside running threads can leave a lock taken in the child). The fixture provides the
  // database and the outbox both servers mail into.
  ServerFixture server;
  server.stop();
  ServerOptions options = server.options();
  ChildServer first(options);
  ChildServer second(options);
  ASSERT_GT(first.port(), 0);
  ASSERT_GT(second.port(), 0);
  const int ports[2] = {first.port(), second.port()};
  auto makePlayer = [&] {
    Reply made = postTo(ports[0], "/makeid.php", {{"doid", "1"}}, "");
    return Player{std::stoll(made.body), made.secret};
  };
  auto sendCode = [&](const Player& p, const std::string& address) {
    return postTo(ports[1], "/regemail.php",
                  {{"myid", std::to_string(p.id)}, {"sendemail", address}}, p.secret);
  };

  // 50 parallel confirmations of one code, spread over both servers: exactly one wins.
  Player me = makePlayer();
  ASSERT_EQ(sendCode(me, "both@example.com").body, "ok");
  std::string code = *server.takeCode("both@example.com");
  std::vector<std::string> bodies(50);
  std::latch start(50);
  std::vector<std::thread> threads;
  for (int i = 0; i < 50; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      bodies[static_cast<std::size_t>(i)] =
          postTo(ports[i % 2], "/regemail.php",
                 {{"myid", std::to_string(me.id)}, {"email", "both@example.com"},
                  {"emailcode", code}},
                 me.secret).body;
    });
  }
  for (auto& t : threads) t.join();
  int successes = 0;
  for (const auto& body : bodies) {
    if (body == "ok/" + std::to_string(me.id)) {
      ++successes;
    } else {
      EXPECT_EQ(body, "There is no valid code for this address, please request one");
    }
  }
  EXPECT_EQ(successes, 1);

  // Send limits: three codes per address and account, whichever server is asked.
  Player you = makePlayer();
  auto send = [&](int i) {
    return postTo(ports[i % 2], "/regemail.php",
                  {{"myid", std::to_string(you.id)}, {"sendemail", "limit@example.com"}},
                  you.secret).body;
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(send(i), "ok") << i;
  EXPECT_EQ(send(3), "Too many codes were requested, please try again later");

  // Wrong guesses are counted across both: the fifth wrong one ends the code on either.
  Player guesser = makePlayer();
  ASSERT_EQ(sendCode(guesser, "guess@example.com").body, "ok");
  std::string right = *server.takeCode("guess@example.com");
  std::string wrong = right == "000000" ? "000001" : "000000";
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(postTo(ports[i % 2], "/regemail.php",
                     {{"myid", std::to_string(guesser.id)}, {"email", "guess@example.com"},
                      {"emailcode", wrong}},
                     guesser.secret).body,
              "The code is wrong");
  }
  EXPECT_EQ(postTo(ports[1], "/regemail.php",
                   {{"myid", std::to_string(guesser.id)}, {"email", "guess@example.com"},
                    {"emailcode", right}},
                   guesser.secret).body,
            "Too many wrong codes, please request a new one");

  // Match reports are paced per account across both servers too (burst of three).
  int accepted = 0;
  for (int i = 0; i < 6; ++i) {
    Reply r = postTo(ports[i % 2], "/reportmatch.php",
                     {{"myid", std::to_string(me.id)}, {"placement", "2"}, {"kills", "1"},
                      {"damage", "1"}, {"experience", "1"}},
                     me.secret);
    accepted += r.body == "ok";
  }
  EXPECT_EQ(accepted, 3);
}

}  // namespace
}  // namespace kestrune::server::test
