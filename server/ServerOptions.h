#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "server/Clock.h"

namespace kestrune::server {

// How many confirmation codes may be sent within one window, counted per e-mail address, per
// account and per client socket address.
struct SendLimits {
  int perAddress = 3;
  int perAccount = 5;
  int perClient = 20;
  std::int64_t windowSeconds = 3600;
};

struct ServerOptions {
  std::string host = "127.0.0.1";   // address to listen on; loopback unless told otherwise
  int port = 0;                     // 0 = any free port (see GameServer::port())
  std::string databasePath;         // SQLite file, created when missing
  std::int64_t newestVersion = 1;   // the "getversion.php" answer
  std::string outboxDirectory;      // mails go here as .eml files when smtpUrl is empty
  std::string smtpUrl;              // e.g. "smtp://127.0.0.1:25"
  std::string mailFrom = "noreply@kestrune.invalid";
  std::string secretFile;           // key for the code MACs; created with mode 0600 when missing

  SendLimits sendLimits;
  std::int64_t codeLifetimeSeconds = 600;
  int maxCodeAttempts = 5;

  // HTTP limits. Workers serve one connection each (the HTTP library holds a connection's thread
  // while it idles in keep-alive), so maxWorkers bounds the open connections served at once;
  // beyond that up to maxQueued connections wait, and further ones are answered 503 at once.
  std::size_t maxWorkers = 1024;
  std::size_t maxQueued = 64;
  std::size_t readers = 0;  // SQLite reader connections; 0 = two per hardware thread (4 to 64)
  int readTimeoutSeconds = 5;
  int writeTimeoutSeconds = 5;
  int keepAliveTimeoutSeconds = 5;
  std::size_t keepAliveMaxRequests = 1000;
  std::size_t maxBodyBytes = 8192;

  Clock clock = systemClock();
  // Receives the server's log lines (start-up, failures); by default they go to stderr.
  std::function<void(const std::string&)> log;
};

}  // namespace kestrune::server
