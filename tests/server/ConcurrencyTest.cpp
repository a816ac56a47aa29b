// Races the game cannot cause but a client can: the same code or the same name at once.
#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "ServerFixture.h"

namespace kestrune::server::test {
namespace {

// Runs request(i) on count threads released together; returns the reply bodies.
template <class Request>
std::vector<std::string> together(int count, Request request) {
  // Sized before any thread starts: each thread writes only its own element, so the vector never
  // reallocates and needs no lock.
  std::vector<std::string> bodies(static_cast<std::size_t>(count));
  // The latch opens when the last of the count threads arrives, so no request goes out while
  // others are still being started.
  std::latch start(count);
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      bodies[static_cast<std::size_t>(i)] = request(i).body;
    });
  }
  // The threads hold references to bodies, start and request, so all must end before this function
  // returns.
  for (auto& t : threads) t.join();
  return bodies;
}

TEST(ServerConcurrency, FiftyParallelConfirmationsOfOneCodeGiveExactlyOneSuccess) {
  ServerFixture server;
  Player me = server.makePlayer();
  ASSERT_EQ(server.sendCode(me, "race@example.com").body, "ok");
  std::string code = *server.takeCode("race@example.com");
  auto bodies = together(50, [&](int) { return server.confirm(me, "race@example.com", code); });
  int successes = 0;
  // The winner's reply carries the account id; the other 49 must read as if the code had already
  // been used.
  for (const auto& body : bodies) {
    if (body == "ok/" + std::to_string(me.id)) {
      ++successes;
    } else {
      EXPECT_EQ(body, "There is no valid code for this address, please request one");
    }
  }
  EXPECT_EQ(successes, 1);
}

TEST(ServerConcurrency, HundredParallelClaimsOfOneUsernameGiveExactlyOne) {
  ServerOptions options;
  options.maxConnectionsPerAddress = 200;  // every claim comes from the loopback address
  ServerFixture server(options);
  std::vector<Player> players;
  for (int i = 0; i < 100; ++i) players.push_back(server.makePlayer());
  auto bodies = together(100, [&](int i) {
    // Each thread claims the same name for a different account, signed with that account's own
    // secret.
    const Player& p = players[static_cast<std::size_t>(i)];
    return server.post("/setname.php", {{"myid", std::to_string(p.id)}, {"username", "Winner"}},
                       p.secret);
  });
  int winners = 0;
  std::int64_t winner = 0;
  for (int i = 0; i < 100; ++i) {
    const std::string& body = bodies[static_cast<std::size_t>(i)];
    if (body == "ok/Winner") {
      ++winners;
      winner = players[static_cast<std::size_t>(i)].id;
    } else {
      EXPECT_EQ(body, "This username is taken");
    }
  }
  // With no winner the id would still be 0 and the profile lookup below would mean nothing, hence
  // ASSERT.
  ASSERT_EQ(winners, 1);
  EXPECT_EQ(splitReply(server.post("/getinfo.php", {{"myid", std::to_string(winner)}}).body)[0],
            "Winner");
}

}  // namespace
}  // namespace kestrune::server::test
