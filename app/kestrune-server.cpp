// kestrune-server: the game's web service on one SQLite file or a shared PostgreSQL database. Flags override environment
// variables of the same name (KESTRUNE_LISTEN for --listen, and so on).
#include <signal.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "server/Database.h"
#include "server/GameServer.h"

namespace {

// Reports a bad command line and returns its exit status, 2. A server that cannot start gives 1
// from main instead, without the pointer to --help.
int fail(const std::string& message) {
  std::fprintf(stderr, "kestrune-server: %s\n(see kestrune-server --help)\n", message.c_str());
  return 2;
}

// Holds the parsed flags until main copies them into ServerOptions. The initial values are the
// real defaults, and capture_default_str shows them in --help, so changing one here changes both.
// The options bind to these fields by reference, so the object must outlive the parse.
struct ServerFlags {
  bool help = false;
  std::string listen = "127.0.0.1:8080";
  std::string database = "kestrune.db";
  long long newestVersion = 1;
  std::string outbox = "outbox";
  std::string smtpUrl;
  std::string mailFrom;
  std::string secretFile = "kestrune.secret";
  long long maxPerAddress = 64;
  long long reportInterval = 15;
};

// The option table of the server: each option also reads the environment variable named beside
// it; the command line wins over the environment.
void defineOptions(CLI::App& app, ServerFlags& f) {
  // Must come first: it removes the library's own help flag, whose name is added again below, and
  // sets the defaults that later options copy when they are added.
  kestrune::app::prepare(app);
  app.description("Serves the Kestrune game's account endpoints over HTTP.");
  app.footer("SIGINT or SIGTERM stops the server after the running requests.");
  app.add_flag("-h,--help", f.help, "show this text");
  app.add_option("--listen", f.listen, "address to listen on (port 0 = any)")
      ->envname("KESTRUNE_LISTEN")->type_name("HOST:PORT")->capture_default_str()
      ->check(CLI::Validator(
          [](std::string& listen) {
            // The last colon separates the port, so a host may hold colons itself: "[::1]:8080"
            // splits into "[::1]" and "8080". main splits the same way.
            const auto colon = listen.rfind(':');
            std::string port = colon == std::string::npos ? std::string() : listen.substr(colon + 1);
            // Called directly, a validator returns its error text, empty when the value is fine.
            // This rejects ":8080" (no host), "host:" (no port), "host:80a" and "host:65536".
            if (colon == std::string::npos || colon == 0 || kestrune::app::wholeNumber(0, 65535)(port) != "") {
              return "must be HOST:PORT, e.g. 127.0.0.1:8080, not \"" + listen + "\"";
            }
            return std::string();
          },
          ""));
  app.add_option("--database", f.database,
                 "SQLite database file, created when missing, or postgresql://USER@HOST:PORT/NAME to\n"
                 "share one PostgreSQL database between several servers (password: ~/.pgpass or\n"
                 "PGPASSWORD)")
      ->envname("KESTRUNE_DATABASE")->type_name("PATH")->capture_default_str()->check(kestrune::app::notEmpty("a file"));
  app.add_option("--newest-version", f.newestVersion, "newest game version announced by getversion.php")
      ->envname("KESTRUNE_NEWEST_VERSION")->type_name("N")->capture_default_str()
      ->check(kestrune::app::wholeNumber<long long>(0, 2147483647));
  app.add_option("--outbox", f.outbox, "directory for outgoing mail as .eml files, used when no SMTP URL is given")
      ->envname("KESTRUNE_OUTBOX")->type_name("DIR")->capture_default_str();
  app.add_option("--smtp-url", f.smtpUrl, "send mail through this SMTP server, e.g. smtp://127.0.0.1:25")
      ->envname("KESTRUNE_SMTP_URL")->type_name("URL");
  app.add_option("--mail-from", f.mailFrom, "sender address of the confirmation mails")
      ->envname("KESTRUNE_MAIL_FROM")->type_name("ADDRESS");
  app.add_option("--secret-file", f.secretFile, "key for confirmation codes; created with mode 0600 when missing")
      ->envname("KESTRUNE_SECRET_FILE")->type_name("PATH")->capture_default_str()
      ->check(kestrune::app::notEmpty("a file"));
  app.add_option("--max-per-address", f.maxPerAddress, "open connections one client address may hold")
      ->envname("KESTRUNE_MAX_PER_ADDRESS")->type_name("N")->capture_default_str()
      ->check(kestrune::app::wholeNumber<long long>(1, 100000));
  app.add_option("--report-interval", f.reportInterval,
                 "seconds between one account's match reports on average, with a burst of 3 (0 = no limit)")
      ->envname("KESTRUNE_REPORT_INTERVAL")->type_name("S")->capture_default_str()
      ->check(kestrune::app::wholeNumber<long long>(0, 86400));
}

}  // namespace

// Parses the flags, blocks the stop signals, starts the server, then sleeps until a signal asks it
// to stop. The exit status is 0 after --help or a normal stop, 1 when the start fails and 2 for a
// bad command line.
int main(int argc, char** argv) {
  CLI::App app{"", "kestrune-server"};
  ServerFlags flags;
  defineOptions(app, flags);
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (const engine::Result<void> parsed = kestrune::app::parse(app, args); !parsed) return fail(parsed.error());
  // Tested after the parse, so a bad option given beside --help is still reported as an error.
  if (flags.help) {
    std::fputs(app.help().c_str(), stdout);
    return 0;
  }

  kestrune::server::ServerOptions options;
  const auto colon = flags.listen.rfind(':');
  options.host = flags.listen.substr(0, colon);
  options.port = std::stoi(flags.listen.substr(colon + 1));
  options.newestVersion = flags.newestVersion;
  options.databasePath = flags.database;
  options.outboxDirectory = flags.outbox;
  options.smtpUrl = flags.smtpUrl;
  // Without the flag, the sender that ServerOptions starts with stays in place.
  if (!flags.mailFrom.empty()) options.mailFrom = flags.mailFrom;
  options.secretFile = flags.secretFile;
  // The option's lower bound of 1 keeps a negative number from wrapping into a huge limit in this
  // cast.
  options.maxConnectionsPerAddress = static_cast<std::size_t>(flags.maxPerAddress);
  options.reportLimits.intervalSeconds = flags.reportInterval;

  // Block the stop signals before any thread starts, so that every thread inherits the mask and
  // only sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // sigwait needs its signals blocked beforehand; otherwise their default action would end the
  // process without server->stop(). A signal that arrives during the start stays pending, and
  // sigwait picks it up afterwards.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  engine::Result<std::unique_ptr<kestrune::server::GameServer>> started = kestrune::server::GameServer::start(options);
  if (!started) {
    std::fprintf(stderr, "kestrune-server: %s\n", started.error().c_str());
    return 1;
  }
  std::unique_ptr<kestrune::server::GameServer> server = std::move(started).value();
  // A URL may hold a password: only its user, host, port and name are shown.
  std::string database = kestrune::server::Database::isPostgresUrl(options.databasePath)
                             ? kestrune::server::describePostgresLocation(options.databasePath)
                             : options.databasePath;
  // The port comes from the running server, not from the options, because port 0 asks for any free
  // one. The temporary outbox string lives until printf returns, so its c_str() is valid here.
  std::printf("kestrune-server: listening on http://%s:%d/ (database %s, mail %s)\n",
              options.host.c_str(), server->port(), database.c_str(),
              options.smtpUrl.empty() ? ("to outbox " + options.outboxDirectory).c_str()
                                      : "via SMTP");
  // Into a pipe or file stdout is fully buffered, and main is about to block: without the flush a
  // supervising script would not see this line until much later.
  std::fflush(stdout);

  int received = 0;
  sigwait(&stopSignals, &received);
  std::printf("kestrune-server: %s received, stopping\n", received == SIGINT ? "SIGINT" : "SIGTERM");
  std::fflush(stdout);
  // Stopped explicitly rather than by the destructor, so that the last line is printed once stop()
  // has returned. Both signals are still blocked, so a second Ctrl+C does not cut the shutdown
  // short.
  server->stop();
  std::printf("kestrune-server: stopped\n");
  return 0;
}
