// Storage faults are loud: a start on a store that cannot work is refused with its cause, a
// failed start leaves nothing behind, and a 500 names its cause in the log.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <latch>
#include <thread>

#include "ServerFixture.h"
#include "server/Database.h"

namespace kestrune::server::test {
namespace {

// Starts a server on options in a child process running as the user "nobody" and returns its
// error (empty when it started): root writes through any file mode, so a read-only file only
// means something to an unprivileged server.
std::string startUnprivileged(const ServerOptions& options, const std::filesystem::path& tree) {
  const uid_t nobody = 65534;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
    [[maybe_unused]] int ignored = ::lchown(entry.path().c_str(), nobody, nobody);
  }
  [[maybe_unused]] int ignored = ::chown(tree.c_str(), nobody, nobody);
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    std::string error = "started";
    if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
      error = "cannot become nobody";
    } else {
      ServerOptions childOptions = options;
      childOptions.log = [](const std::string&) {};
      error = whyStartFails(childOptions);
      if (error.empty()) error = "started";
    }
    [[maybe_unused]] auto written = ::write(fds[1], error.data(), error.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string error;
  char buffer[512];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) error.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  ::waitpid(child, nullptr, 0);
  return error;
}

std::vector<std::string> filesIn(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ServerStorageFaults, AStartOnABrokenFileIsRefusedWithItsCauseAndLeavesNoNewFiles) {
  if (onPostgres()) GTEST_SKIP() << "SQLite files only";
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> spoil;
    const char* cause;
  };
  const Case cases[] = {
      {"read-only file", [](const std::string& path) { ::chmod(path.c_str(), 0444); },
       "read-only"},
      {"not a database",
       [](const std::string& path) {
         std::ofstream(path, std::ios::trunc) << std::string(8192, 'x');
       },
       "not a SQLite database"},
      {"corrupted pages",
       [](const std::string& path) {
         // Keep the header, scribble over the pages behind it.
         std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(4096 + 8);
         file << std::string(8192, '\x5a');
       },
       "corrupted"},
      {"folder gone", [](const std::string& path) {
         std::filesystem::remove_all(std::filesystem::path(path).parent_path());
       },
       "does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServerFixture files;
    // Give the file some pages, then stop the server.
    for (int i = 0; i < 50; ++i) files.makePlayer();
    files.stop();
    ServerOptions options = files.options();
    options.databasePath = (files.directory() / "data" / "kestrune.db").string();
    std::filesystem::create_directories(files.directory() / "data");
    std::filesystem::copy_file(files.options().databasePath, options.databasePath);
    std::filesystem::remove_all(options.outboxDirectory);
    std::filesystem::remove(options.secretFile);
    c.spoil(options.databasePath);
    std::error_code ignored;
    auto before = std::filesystem::exists(files.directory() / "data")
                      ? filesIn(files.directory() / "data") : std::vector<std::string>{};
    auto topBefore = filesIn(files.directory());
    std::string error;
    if (::geteuid() == 0 && std::string(c.what) == "read-only file") {
      error = startUnprivileged(options, files.directory());
    } else {
      error = whyStartFails(options);
    }
    EXPECT_NE(error.find(c.cause), std::string::npos) << error;
    EXPECT_NE(error.find(options.databasePath), std::string::npos) << error;
    if (std::filesystem::exists(files.directory() / "data")) {
      EXPECT_EQ(filesIn(files.directory() / "data"), before);
    }
    EXPECT_EQ(filesIn(files.directory()), topBefore) << "no outbox, secret or journal made";
  }
}

TEST(ServerStorageFaults, APostgresServerThatOnlyReadsOrCannotBeReachedIsRefusedByName) {
  if (!onPostgres()) GTEST_SKIP() << "needs PostgreSQL (scripts/with-postgres)";
  ServerFixture files;
  files.stop();
  ServerOptions options = files.options();
  const std::string name = options.databasePath.substr(options.databasePath.rfind('/') + 1);
  postgresAdmin("ALTER DATABASE " + name + " SET default_transaction_read_only = on");
  std::string error = whyStartFails(options);
  EXPECT_NE(error.find("only allows reading"), std::string::npos) << error;
  postgresAdmin("ALTER DATABASE " + name + " SET default_transaction_read_only = off");
  // A server nobody listens on, with a password in the URL: the cause is named, the password not.
  options.databasePath = "postgresql://kestrune:hunter2@127.0.0.1:1/" + name;
  error = whyStartFails(options);
  EXPECT_NE(error.find("cannot connect to PostgreSQL postgresql://kestrune@127.0.0.1:1/"),
            std::string::npos) << error;
  EXPECT_EQ(error.find("hunter2"), std::string::npos) << error;
}

TEST(ServerStorageFaults, TwoServersStartedAtOnceOnANewStoreBothStart) {
  ServerFixture files;
  files.stop();
  ServerOptions options = files.options();
  if (!onPostgres()) {
    options.databasePath = (files.directory() / "fresh.db").string();
    options.secretFile = (files.directory() / "fresh.secret").string();
  }
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (!onPostgres()) {
      for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(options.databasePath + suffix);
      std::filesystem::remove(options.secretFile);
    }
    std::optional<engine::Result<std::unique_ptr<GameServer>>> servers[2];
    std::latch together(2);
    std::thread threads[2];
    for (int i = 0; i < 2; ++i) {
      threads[i] = std::thread([&, i] {
        together.arrive_and_wait();
        servers[i] = GameServer::start(options);
      });
    }
    for (auto& t : threads) t.join();
    for (const auto& started : servers) EXPECT_TRUE(*started) << started->error();
  }
}

TEST(ServerStorageFaults, AStorageFailureIsA500WhoseCauseIsLoggedWithoutSecrets) {
  ServerFixture server;
  Player me = server.makePlayer();
  // Drop a table under the running server (on either store): every report fails from now on.
  {
    auto database = Database::open(server.options().databasePath, 1);
    ASSERT_TRUE(database) << database.error();
    ASSERT_TRUE((*database)->write([](Connection& c) { return c.execute("DROP TABLE match_reports"); }));
  }
  Reply reply = server.post("/reportmatch.php",
                            {{"myid", std::to_string(me.id)}, {"reportid", std::string(32, 'a')},
                             {"placement", "2"}, {"kills", "1"}, {"damage", "1"},
                             {"experience", "1"}},
                            me.secret);
  EXPECT_EQ(reply.status, 500);
  auto lines = server.logLines();
  bool found = false;
  for (const std::string& line : lines) {
    if (line.find("endpoint=reportmatch.php") != std::string::npos &&
        line.find("match_reports") != std::string::npos) {
      found = true;
    }
    EXPECT_EQ(line.find(me.secret), std::string::npos) << line;
  }
  EXPECT_TRUE(found) << "no log line names the cause: " << (lines.empty() ? "" : lines.back());
}

}  // namespace
}  // namespace kestrune::server::test
