#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "server/Clock.h"

namespace kestrune::server {

// How many confirmation codes may be sent within one window: per e-mail address asked by one
// account, per account, per client socket address, and per e-mail address over all accounts (a
// higher ceiling, so that nobody can use up an address's codes for its owner). Only mails that
// went out count. The counts live in the database, so they hold across server processes.
struct SendLimits {
  int perAddress = 3;
  int perAccount = 5;
  int perClient = 20;
  std::int64_t windowSeconds = 3600;
  int perAddressAllAccounts = 10;
};

// How many match reports one account may make: one per interval on average, with a burst of a
// few (a player cannot finish matches faster). Kept in the database, so it holds across server
// processes. An interval of 0 turns the limit off.
struct ReportLimits {
  std::int64_t intervalSeconds = 15;
  int burst = 3;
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
  ReportLimits reportLimits;
  std::int64_t codeLifetimeSeconds = 600;
  int maxCodeAttempts = 5;

  // HTTP limits. The HTTP threads only read and write sockets (event-driven, so a slow or idle
  // connection costs a little memory, never a thread); requests run on up to maxWorkers worker
  // threads, up to maxQueued more wait, and beyond that a request is answered 503 at once.
  std::size_t maxWorkers = 128;
  std::size_t maxQueued = 1024;
  std::size_t httpThreads = 0;  // 0 = one per hardware thread, 2 to 8
  std::size_t readers = 0;  // storage connections; 0 = two per hardware thread (4 to 64)
  std::size_t maxConnections = 16384;
  // Open connections per client address; further ones are closed at once. Players behind one
  // NAT share an address, so this is far above what one player opens.
  std::size_t maxConnectionsPerAddress = 64;
  // A request's line and headers must arrive whole within this time, however slowly they trickle.
  int headDeadlineSeconds = 10;
  // A connection that sends nothing (idle in keep-alive, or stalled mid-request) is closed.
  int keepAliveTimeoutSeconds = 5;
  // The request line and headers together, and how many header lines; beyond either the reply
  // is 431. The memory of one connection is bounded by these plus the body limit.
  std::size_t maxHeaderBytes = 16384;
  std::size_t maxHeaderCount = 64;
  std::size_t maxBodyBytes = 8192;

  Clock clock = systemClock();
  // Receives the server's log lines (start-up, failures); by default they go to stderr.
  std::function<void(const std::string&)> log;
};

}  // namespace kestrune::server
