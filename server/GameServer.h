#pragma once
#include <memory>
#include <string>

#include "server/ServerOptions.h"
#include "engine/util/Result.h"

namespace kestrune::server {

// The game server: every endpoint the game posts to, on a SQLite file or PostgreSQL. Start it with options,
// read the bound port, stop it (or let it go out of scope). No globals: several servers can run
// in one process, e.g. one per test.
class GameServer {
 public:
  // Opens (or creates) the database and the secret file, binds the address and starts serving
  // on a thread of its own; fails saying which of that failed, leaving no file it made behind.
  // Sets SIGPIPE to ignored for the whole process: a client hanging up mid-reply must not end it.
  static engine::Result<std::unique_ptr<GameServer>> start(const ServerOptions& options);
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // The port actually bound (the chosen one when options.port was 0).
  int port() const;
  // Stops accepting, lets the running requests finish and closes the database. Idempotent.
  void stop();

  // The running parts; public only so the HTTP library's callbacks can reach them.
  struct Impl;

 private:
  explicit GameServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The integrity check of a store (a SQLite file or a PostgreSQL URL): "ok" when sound,
// otherwise the findings or why it could not be opened.
std::string checkDatabaseIntegrity(const std::string& location);

}  // namespace kestrune::server
