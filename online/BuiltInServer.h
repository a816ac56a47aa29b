#pragma once
// The game server run inside the game, so that one command plays the whole game offline: it
// listens on 127.0.0.1 on a free port, keeps its database, key file and mail outbox in a data
// directory of its own, and stops when this object goes.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/util/Result.h"

namespace kestrune::server {
class GameServer;
}

namespace kestrune {

class BuiltInServer {
 public:
  // Starts the server with its files under `dataDirectory` (created when missing): "server.db",
  // "server.secret" and the "outbox" directory, where confirmation mails land as .eml files.
  // `newestVersion` is what "getversion.php" announces. Fails with a sentence for the player's
  // log when it cannot start.
  static engine::Result<std::unique_ptr<BuiltInServer>> start(const std::filesystem::path& dataDirectory,
                                                              int64_t newestVersion = 1);
  ~BuiltInServer();
  BuiltInServer(const BuiltInServer&) = delete;
  BuiltInServer& operator=(const BuiltInServer&) = delete;

  // "http://127.0.0.1:PORT/", the base URL that mainnet's serverUrl takes.
  const std::string& url() const { return url_; }
  int port() const;
  const std::filesystem::path& outboxDirectory() const { return outbox_; }
  // Lets the running requests finish and closes the database. Idempotent.
  void stop();

 private:
  BuiltInServer() = default;
  std::unique_ptr<server::GameServer> server_;
  std::string url_;
  std::filesystem::path outbox_;
};

}  // namespace kestrune
