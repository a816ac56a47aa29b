// What survives a restart and a kill -9, and what a bad start refuses.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <random>
#include <thread>

#include "ServerFixture.h"
#include "server/Database.h"

namespace kestrune::server::test {
namespace {

// Two players cover both sides of the mail flow: one finishes linking an address before the
// restart, the other is left holding a code it has not used yet.
TEST(ServerPersistence, ARestartKeepsAccountsNamesStatisticsLinksSecretsAndPendingCodes) {
  ServerFixture server;
  Player me = server.makePlayer();
  Player other = server.makePlayer();
  const std::string myId = std::to_string(me.id);
  ASSERT_EQ(server.post("/setname.php", {{"myid", myId}, {"username", "Keeper"}}, me.secret).body,
            "ok/Keeper");
  // The fixed reportid matters: the same report is sent again after the restart and must be
  // answered "ok" without being counted twice.
  const Fields report = {{"myid", myId},    {"reportid", std::string(32, 'e')},
                         {"placement", "1"}, {"kills", "3"},
                         {"damage", "9.5"},  {"experience", "12"}};
  ASSERT_EQ(server.post("/reportmatch.php", report, me.secret).body, "ok");
  ASSERT_EQ(server.sendCode(me, "keep@example.com").body, "ok");
  ASSERT_EQ(server.confirm(me, "keep@example.com", *server.takeCode("keep@example.com")).body,
            "ok/" + myId);
  ASSERT_EQ(server.sendCode(other, "later@example.com").body, "ok");
  // Taking the code also deletes the mail, so this string is the only copy left. The fixture's
  // clock moves only when a test sets it, so the code does not age across the restart.
  std::string pending = *server.takeCode("later@example.com");

  server.restart();

  EXPECT_EQ(server.post("/getinfo.php", {{"myid", myId}}).body, "Keeper/12/1/3/9.5/1");
  // A report the server took before the restart is still known by its id.
  EXPECT_EQ(server.post("/reportmatch.php", report, me.secret).body, "ok");
  // The last part counts games. It stays at 1 after the repeated report, as do the other totals.
  EXPECT_EQ(server.post("/getinfo.php", {{"myid", myId}}).body, "Keeper/12/1/3/9.5/1");
  EXPECT_EQ(server.post("/setname.php", {{"myid", myId}, {"username", "Keeper2"}}, me.secret).body,
            "ok/Keeper2");
  // The code's key comes from the secret file, so a code mailed before the restart still works.
  EXPECT_EQ(server.confirm(other, "later@example.com", pending).body,
            "ok/" + std::to_string(other.id));
  // And the link made before the restart still owns its address.
  ASSERT_EQ(server.sendCode(other, "keep@example.com").body, "ok");
  // The reply carries the id of the account that already owns the address, not that of the player
  // who confirmed the code.
  EXPECT_EQ(server.confirm(other, "keep@example.com", *server.takeCode("keep@example.com")).body,
            "ok/" + myId);
  EXPECT_EQ(checkDatabaseIntegrity(server.options().databasePath), "ok");
}

TEST(ServerPersistence, TheSecretFileIsPrivateAndABadOneOrABusyPortStopsTheStart) {
  ServerFixture server;
  struct stat info {};
  ASSERT_EQ(::stat(server.options().secretFile.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  ServerOptions options = server.options();
  std::string error;
  // The fixture's server still holds this port, so a second server cannot bind it. The port has to
  // be read before stop(), which destroys the server that port() asks.
  options.port = server.port();
  error = whyStartFails(options);
  EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;

  server.stop();
  // With the first server gone and an ephemeral port requested, the secret file is the only thing
  // left to refuse.
  options.port = 0;
  ::chmod(options.secretFile.c_str(), 0644);
  error.clear();
  error = whyStartFails(options);
  EXPECT_NE(error.find("0600"), std::string::npos) << error;
  ::chmod(options.secretFile.c_str(), 0600);
  ::truncate(options.secretFile.c_str(), 10);
  // The mode is back to 0600 and only the length is wrong now, so the error must come from the
  // size check.
  error.clear();
  error = whyStartFails(options);
  EXPECT_NE(error.find("32 bytes"), std::string::npos) << error;
}

TEST(ServerPersistence, ADatabaseFromANewerServerIsRefusedUntouched) {
  ServerFixture server;
  server.stop();
  {
    // The inner scope closes this direct handle before the start below opens the same database.
    auto opened = Database::open(server.options().databasePath, 1);
    ASSERT_TRUE(opened) << opened.error();
    Database& database = **opened;
    // Pins the current schema version, so a schema change has to update this number and keep it
    // below the 99 written next.
    EXPECT_EQ(database.schemaVersion(), 3);
    ASSERT_TRUE(database.write([](Connection& c) {
      return c.execute(onPostgres() ? "UPDATE kestrune_schema SET version = 99"
                                    : "PRAGMA user_version=99");
    }));
  }
  const std::string error = whyStartFails(server.options());
  EXPECT_NE(error.find("newer than this server"), std::string::npos) << error;
}


// What one client thread knows about its account. An id of 0 means no account was acknowledged,
// and such a writer is left out of the checks.
struct Writer {
  std::int64_t id = 0;
  std::string secret;
  int gamesAcknowledged = 0;
  std::string nameAcknowledged;
  std::string nameInFlight;
};

TEST(ServerCrashSafety, EveryAcknowledgedWriteSurvivesKillNineAtRandomMoments) {
  ServerFixture files;  // provides the paths; the servers run in children
  files.stop();
  ServerOptions options = files.options();
  // The fixture's clock is a number in this process that stands still, and a forked child would
  // see only its own copy, so the children use real time.
  options.clock = systemClock();
  options.reportLimits.intervalSeconds = 0;  // a write load, not one player's pace
  std::mt19937 random(20260);
  std::vector<Writer> everyone;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int port = -1;
    // By now the previous round's writers are joined and its checking server is stopped. That
    // matters because fork copies only the calling thread, and a lock held by another would stay
    // locked in the child.
    pid_t child = startChild(options, port);
    ASSERT_GT(child, 0);
    ASSERT_GT(port, 0);
    std::atomic<bool> stop{false};
    // Sized before the threads start, so the references they take stay valid. Each thread touches
    // only its own element, and the elements are read after the joins, so no lock is needed.
    std::vector<Writer> writers(3);
    std::vector<std::thread> threads;
    for (std::size_t w = 0; w < writers.size(); ++w) {
      // w is copied because the loop changes it. Between here and the joins no ASSERT may return
      // early: destroying a joinable thread ends the whole process.
      threads.emplace_back([&, w] {
        Writer& me = writers[w];
        httplib::Client client("127.0.0.1", port);
        client.set_connection_timeout(1);
        client.set_read_timeout(2);
        auto post = [&](const char* path, const Fields& fields, const std::string& secret) {
          httplib::Headers headers;
          if (!secret.empty()) headers.emplace(secretHeader, secret);
          return client.Post(path, headers, encodeForm(fields), "application/x-www-form-urlencoded");
        };
        auto made = post("/makeid.php", {{"doid", "1"}}, "");
        if (!made || made->status != 200) return;
        me.id = std::stoll(made->body);
        me.secret = made->get_header_value(secretHeader);
        // Bounded: at most 2000 writes per writer even if the kill came late.
        for (int i = 0; i < 2000 && !stop; ++i) {
          if (i % 2 == 0) {
            auto r = post("/reportmatch.php",
                          {{"myid", std::to_string(me.id)}, {"placement", "2"}, {"kills", "1"},
                           {"damage", "1"}, {"experience", "1"}},
                          me.secret);
            // Stopping at the first missing reply leaves at most one report in doubt, which is
            // what the upper bound of one extra game below relies on.
            if (!r) break;
            if (r->body == "ok") ++me.gamesAcknowledged;
          } else {
            // Recorded before sending, so a name that commits without its reply arriving is still
            // recognised. Id 1234567 at i = 3 gives "w34567r3".
            me.nameInFlight = "w" + std::to_string(me.id % 100000) + "r" + std::to_string(i);
            auto r = post("/setname.php", {{"myid", std::to_string(me.id)}, {"username", me.nameInFlight}},
                          me.secret);
            if (!r) break;
            if (r->body == "ok/" + me.nameInFlight) me.nameAcknowledged = me.nameInFlight;
          }
        }
      });
    }
    // Waits 20 to 119 ms. The seed fixes the sequence of delays, but where the kill lands among
    // the writes still varies.
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 100));
    ::kill(child, SIGKILL);
    // Waiting for the child makes sure it is really gone before its database is checked and
    // reopened.
    int status = 0;
    ::waitpid(child, &status, 0);
    stop = true;
    for (auto& t : threads) t.join();
    for (auto& w : writers) {
      if (w.id != 0) everyone.push_back(w);
    }

    ASSERT_EQ(checkDatabaseIntegrity(options.databasePath), "ok");
    ServerOptions verifyOptions = options;
    verifyOptions.log = [](const std::string&) {};
    auto verify = GameServer::start(verifyOptions);
    ASSERT_TRUE(verify) << verify.error();
    httplib::Client client("127.0.0.1", (*verify)->port());
    // Writers from earlier rounds are checked again, so a later crash must not lose older data
    // either.
    for (const Writer& w : everyone) {
      auto r = client.Post("/getinfo.php", encodeForm({{"myid", std::to_string(w.id)}}),
                           "application/x-www-form-urlencoded");
      ASSERT_TRUE(r);
      ASSERT_EQ(r->status, 200) << "acknowledged id " << w.id << " lost";
      auto parts = splitReply(r->body);
      ASSERT_EQ(parts.size(), 6u);
      int games = std::stoi(parts[5]);
      // One report may have committed without its acknowledgement arriving.
      EXPECT_GE(games, w.gamesAcknowledged);
      // With 5 acknowledged reports, 5 or 6 games pass, while 4 means a lost write and 7 a double
      // count.
      EXPECT_LE(games, w.gamesAcknowledged + 1);
      if (!w.nameAcknowledged.empty()) {
        EXPECT_TRUE(parts[0] == w.nameAcknowledged || parts[0] == w.nameInFlight) << parts[0];
      }
    }
    (*verify)->stop();
  }
  // Up to 60 writers are possible, three in each of 20 rounds, but an early kill can beat the
  // account's creation.
  EXPECT_GE(everyone.size(), 20u);
  int acknowledged = 0;
  for (const Writer& w : everyone) acknowledged += w.gamesAcknowledged;
  // The load must really have run for the check above to mean anything.
  EXPECT_GE(acknowledged, 40) << "acknowledged reports: " << acknowledged;
  std::printf("crash rounds: %zu writers, %d acknowledged reports\n", everyone.size(), acknowledged);
}

}  // namespace
}  // namespace kestrune::server::test
