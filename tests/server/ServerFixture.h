#pragma once
#include <httplib.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "server/GameServer.h"

namespace kestrune::server::test {

inline constexpr const char* secretHeader = "X-Kestrune-Device-Secret";

struct Reply {
  int status = 0;  // 0 when the request did not get through
  std::string body;
  std::string secret;  // the device secret header, if the reply carried one
  std::string failure; // why the request did not get through
};

using Fields = std::vector<std::pair<std::string, std::string>>;

inline std::string encodeForm(const Fields& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += httplib::detail::encode_query_param(name) + "=" +
            httplib::detail::encode_query_param(value);
  }
  return body;
}

// A player as the game keeps it: the id and the device secret from "makeid.php".
struct Player {
  std::int64_t id = 0;
  std::string secret;
};

// The PostgreSQL server the suite runs against, when it does: scripts/with-postgres starts one
// of its own and names it in KESTRUNE_TEST_POSTGRES. Without it the suite runs on SQLite.
inline const char* testPostgres() { return std::getenv("KESTRUNE_TEST_POSTGRES"); }
inline bool onPostgres() { return testPostgres() != nullptr; }

// Runs one statement on the test's PostgreSQL server as its administrator.
inline void postgresAdmin(const std::string& sql) {
  PGconn* conn = PQconnectdb(testPostgres());
  bool ok = PQstatus(conn) == CONNECTION_OK;
  std::string why = PQerrorMessage(conn);
  if (ok) {
    PGresult* result = PQexec(conn, sql.c_str());
    ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!ok) why = PQresultErrorMessage(result);
    PQclear(result);
  }
  PQfinish(conn);
  if (!ok) throw std::runtime_error("PostgreSQL: " + sql + ": " + why);
}

// The URL of database name on the test's PostgreSQL server.
inline std::string postgresUrl(const std::string& name) {
  std::string base = testPostgres();
  return base.substr(0, base.rfind('/') + 1) + name;
}

// A form post to a server on 127.0.0.1, with the device secret header when one is given.
inline Reply postForm(int port, const std::string& path, const Fields& fields, const std::string& secret = {}) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(5);
  client.set_read_timeout(10);
  httplib::Headers headers;
  if (!secret.empty()) headers.emplace(secretHeader, secret);
  auto result = client.Post(path.c_str(), headers, encodeForm(fields), "application/x-www-form-urlencoded");
  Reply reply;
  if (!result) {
    reply.failure = httplib::to_string(result.error());
    reply.body = "(no reply: " + reply.failure + ")";
    return reply;
  }
  reply.status = result->status;
  reply.body = result->body;
  reply.secret = result->get_header_value(secretHeader);
  return reply;
}

// Reads and removes every mail in an outbox directory addressed to address (compared as given);
// returns the code of the newest one, or nothing when none came.
inline std::optional<std::string> takeMailedCode(const std::filesystem::path& outbox, const std::string& address) {
  std::vector<std::filesystem::path> mails;
  for (const auto& entry : std::filesystem::directory_iterator(outbox)) {
    if (entry.path().extension() == ".eml") mails.push_back(entry.path());
  }
  std::sort(mails.begin(), mails.end());
  std::optional<std::string> code;
  for (const auto& mail : mails) {
    std::ifstream in(mail);
    std::stringstream text;
    text << in.rdbuf();
    std::string content = text.str();
    if (content.find("To: " + address + "\r\n") == std::string::npos) continue;
    if (auto at = content.find("code is "); at != std::string::npos) code = content.substr(at + 8, 6);
    std::filesystem::remove(mail);
  }
  return code;
}

// A server in a child process that the test can kill -9; its port comes back through a pipe.
inline pid_t startChild(const ServerOptions& options, int& port) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ServerOptions childOptions = options;
    childOptions.log = [](const std::string&) {};
    auto server = GameServer::start(childOptions);
    int childPort = server ? (*server)->port() : -1;
    [[maybe_unused]] auto written = ::write(fds[1], &childPort, sizeof childPort);
    for (;;) ::pause();
  }
  ::close(fds[1]);
  port = -1;
  if (::read(fds[0], &port, sizeof port) != sizeof port) port = -1;
  ::close(fds[0]);
  return pid;
}

// Why a start with these options fails; empty when the server started (and it is stopped again).
inline std::string whyStartFails(const ServerOptions& options) {
  auto started = GameServer::start(options);
  return started ? std::string() : started.error();
}

// A real server on an ephemeral loopback port with its files in a fresh directory (and, on
// PostgreSQL, a fresh database), a clock the test moves by hand, and the log lines it wrote.
class ServerFixture {
 public:
  explicit ServerFixture(ServerOptions extra = {}) : options_(std::move(extra)) {
    static std::atomic<int> counter{0};
    const int number = counter++;
    std::random_device seed;
    directory_ = std::filesystem::temp_directory_path() /
                 ("kestrune-server-test-" + std::to_string(::getpid()) + "-" +
                  std::to_string(number) + "-" + std::to_string(seed()));
    std::filesystem::create_directories(directory_);
    options_.host = "127.0.0.1";
    options_.port = 0;
    options_.databasePath = (directory_ / "kestrune.db").string();
    if (onPostgres()) {
      postgresDatabase_ = "kestrune_test_" + std::to_string(::getpid()) + "_" + std::to_string(number);
      postgresAdmin("CREATE DATABASE " + postgresDatabase_);
      options_.databasePath = postgresUrl(postgresDatabase_);
    }
    options_.outboxDirectory = (directory_ / "outbox").string();
    options_.secretFile = (directory_ / "kestrune.secret").string();
    options_.clock = [this] { return now.load(); };
    options_.log = [this](const std::string& line) {
      std::lock_guard lock(logMutex_);
      logLines_.push_back(line);
    };
    start();
  }
  ~ServerFixture() {
    server_.reset();
    if (!postgresDatabase_.empty()) {
      try {
        postgresAdmin("DROP DATABASE IF EXISTS " + postgresDatabase_ + " WITH (FORCE)");
      } catch (const std::exception&) {
      }
    }
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  void start() {
    auto started = GameServer::start(options_);
    if (!started) throw std::runtime_error("server did not start: " + started.error());
    server_ = std::move(started).value();
  }
  void stop() { server_.reset(); }
  void restart() {
    stop();
    start();
  }
  int port() const { return server_->port(); }
  const ServerOptions& options() const { return options_; }
  const std::filesystem::path& directory() const { return directory_; }

  Reply post(const std::string& path, const Fields& fields, const std::string& secret = {}) const {
    return postForm(port(), path, fields, secret);
  }

  Player makePlayer() const {
    Reply reply = post("/makeid.php", {{"doid", "1"}});
    if (reply.status != 200 || reply.secret.empty()) throw std::runtime_error("makeid failed");
    return Player{std::stoll(reply.body), reply.secret};
  }

  Reply sendCode(const Player& player, const std::string& address) const {
    return post("/regemail.php", {{"myid", std::to_string(player.id)}, {"sendemail", address}},
                player.secret);
  }
  Reply confirm(const Player& player, const std::string& address, const std::string& code) const {
    return post("/regemail.php",
                {{"myid", std::to_string(player.id)}, {"email", address}, {"emailcode", code}},
                player.secret);
  }

  // Reads and removes every mail in the outbox addressed to address (compared as given); returns
  // the code of the newest one, or nothing when none came.
  std::optional<std::string> takeCode(const std::string& address) const {
    return takeMailedCode(options_.outboxDirectory, address);
  }

  std::vector<std::string> logLines() const {
    std::lock_guard lock(logMutex_);
    return logLines_;
  }

  std::atomic<std::int64_t> now{1'800'000'000};  // seconds since the epoch

 private:
  ServerOptions options_;
  std::filesystem::path directory_;
  std::string postgresDatabase_;
  std::unique_ptr<GameServer> server_;
  mutable std::mutex logMutex_;
  std::vector<std::string> logLines_;
};

// Splits a reply at every "/", as the game does.
inline std::vector<std::string> splitReply(const std::string& body) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = body.find('/', start);
    parts.push_back(body.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) return parts;
    start = slash + 1;
  }
}

}  // namespace kestrune::server::test
