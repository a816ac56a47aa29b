// kestrune-server: the game's web service on a SQLite file or PostgreSQL. Flags override environment
// variables of the same name (KESTRUNE_LISTEN for --listen, and so on).
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "server/Database.h"
#include "server/GameServer.h"

namespace {

constexpr const char* usage =
    "usage: kestrune-server [options]\n"
    "\n"
    "Serves the Kestrune game's account endpoints over HTTP.\n"
    "\n"
    "  --listen HOST:PORT      address to listen on (default 127.0.0.1:8080; port 0 = any)\n"
    "  --database PATH|URL     SQLite database file, created when missing (default kestrune.db),\n"
    "                          or postgresql://USER@HOST:PORT/NAME to share one PostgreSQL\n"
    "                          database between several servers (password: ~/.pgpass or PGPASSWORD)\n"
    "  --newest-version N      newest game version announced by getversion.php (default 1)\n"
    "  --outbox DIR            directory for outgoing mail as .eml files, used when no SMTP URL\n"
    "                          is given (default outbox)\n"
    "  --smtp-url URL          send mail through this SMTP server, e.g. smtp://127.0.0.1:25\n"
    "  --mail-from ADDRESS     sender address of the confirmation mails\n"
    "  --secret-file PATH      key for confirmation codes; created with mode 0600 when missing\n"
    "                          (default kestrune.secret)\n"
    "  --max-per-address N     open connections one client address may hold (default 64)\n"
    "  --report-interval S     seconds between one account's match reports on average, with a\n"
    "                          burst of 3 (default 15; 0 = no limit)\n"
    "  --help                  show this text\n"
    "\n"
    "Environment: KESTRUNE_LISTEN, KESTRUNE_DATABASE, KESTRUNE_NEWEST_VERSION, KESTRUNE_OUTBOX,\n"
    "KESTRUNE_SMTP_URL, KESTRUNE_MAIL_FROM, KESTRUNE_SECRET_FILE, KESTRUNE_MAX_PER_ADDRESS,\n"
    "KESTRUNE_REPORT_INTERVAL.\n"
    "SIGINT or SIGTERM stops the server after the running requests.\n";

int fail(const std::string& message) {
  std::fprintf(stderr, "kestrune-server: %s\n(see kestrune-server --help)\n", message.c_str());
  return 2;
}

bool parseNumber(const std::string& text, long long low, long long high, long long& out) {
  if (text.empty() || text.size() > 18) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  out = std::stoll(text);
  return out >= low && out <= high;
}

}  // namespace

int main(int argc, char** argv) {
  const std::map<std::string, std::string> flagToEnvironment = {
      {"--listen", "KESTRUNE_LISTEN"},         {"--database", "KESTRUNE_DATABASE"},
      {"--newest-version", "KESTRUNE_NEWEST_VERSION"}, {"--outbox", "KESTRUNE_OUTBOX"},
      {"--smtp-url", "KESTRUNE_SMTP_URL"},     {"--mail-from", "KESTRUNE_MAIL_FROM"},
      {"--secret-file", "KESTRUNE_SECRET_FILE"},
      {"--max-per-address", "KESTRUNE_MAX_PER_ADDRESS"},
      {"--report-interval", "KESTRUNE_REPORT_INTERVAL"},
  };
  std::map<std::string, std::string> values = {
      {"--listen", "127.0.0.1:8080"}, {"--database", "kestrune.db"}, {"--newest-version", "1"},
      {"--outbox", "outbox"},         {"--smtp-url", ""},            {"--mail-from", ""},
      {"--secret-file", "kestrune.secret"},
      {"--max-per-address", "64"},    {"--report-interval", "15"},
  };
  for (const auto& [flag, variable] : flagToEnvironment) {
    if (const char* value = std::getenv(variable.c_str())) values[flag] = value;
  }
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(usage, stdout);
      return 0;
    }
    std::string value;
    bool hasValue = false;
    if (auto equals = arg.find('='); equals != std::string::npos && arg.rfind("--", 0) == 0) {
      value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
      hasValue = true;
    }
    if (!flagToEnvironment.count(arg)) return fail("unknown option " + arg);
    if (!hasValue) {
      if (i + 1 >= argc) return fail(arg + " needs a value");
      value = argv[++i];
    }
    values[arg] = value;
  }

  kestrune::server::ServerOptions options;
  const std::string& listen = values["--listen"];
  auto colon = listen.rfind(':');
  long long port = 0;
  if (colon == std::string::npos || colon == 0 ||
      !parseNumber(listen.substr(colon + 1), 0, 65535, port)) {
    return fail("--listen must be HOST:PORT, e.g. 127.0.0.1:8080, not \"" + listen + "\"");
  }
  options.host = listen.substr(0, colon);
  options.port = static_cast<int>(port);
  long long version = 0;
  if (!parseNumber(values["--newest-version"], 0, 2147483647, version)) {
    return fail("--newest-version must be a whole number from 0 to 2147483647");
  }
  options.newestVersion = version;
  long long perAddress = 0;
  if (!parseNumber(values["--max-per-address"], 1, 100000, perAddress)) {
    return fail("--max-per-address must be a whole number from 1 to 100000");
  }
  options.maxConnectionsPerAddress = static_cast<std::size_t>(perAddress);
  long long reportInterval = 0;
  if (!parseNumber(values["--report-interval"], 0, 86400, reportInterval)) {
    return fail("--report-interval must be a whole number of seconds from 0 to 86400");
  }
  options.reportLimits.intervalSeconds = reportInterval;
  options.databasePath = values["--database"];
  options.outboxDirectory = values["--outbox"];
  options.smtpUrl = values["--smtp-url"];
  if (!values["--mail-from"].empty()) options.mailFrom = values["--mail-from"];
  options.secretFile = values["--secret-file"];
  if (options.databasePath.empty() || options.secretFile.empty()) {
    return fail("--database and --secret-file must not be empty");
  }

  // Block the stop signals before any thread starts, so that every thread inherits the mask and
  // only sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  std::string error;
  auto server = kestrune::server::GameServer::start(options, error);
  if (!server) {
    std::fprintf(stderr, "kestrune-server: %s\n", error.c_str());
    return 1;
  }
  // A URL may hold a password: only its user, host, port and name are shown.
  std::string database = kestrune::server::Database::isPostgresUrl(options.databasePath)
                             ? kestrune::server::describePostgresLocation(options.databasePath)
                             : options.databasePath;
  std::printf("kestrune-server: listening on http://%s:%d/ (database %s, mail %s)\n",
              options.host.c_str(), server->port(), database.c_str(),
              options.smtpUrl.empty() ? ("to outbox " + options.outboxDirectory).c_str()
                                      : "via SMTP");
  std::fflush(stdout);

  int received = 0;
  sigwait(&stopSignals, &received);
  std::printf("kestrune-server: %s received, stopping\n", received == SIGINT ? "SIGINT" : "SIGTERM");
  std::fflush(stdout);
  server->stop();
  std::printf("kestrune-server: stopped\n");
  return 0;
}
