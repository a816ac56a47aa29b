/*
 * Prepares the directory and the options, starts the game server with them and wraps it in an
 * object that owns it. Failures return before the wrapper is made, so an object handed out by
 * start() has both its server and its url.
 */
#include "online/BuiltInServer.h"

#include <system_error>

#include "engine/util/Log.h"
#include "server/GameServer.h"
#include "server/ServerOptions.h"

namespace kestrune {

engine::Result<std::unique_ptr<BuiltInServer>> BuiltInServer::start(const std::filesystem::path& dataDirectory,
                                                                    int64_t newestVersion) {
  std::error_code failure;
  const std::filesystem::path outbox = dataDirectory / "outbox";
  std::filesystem::create_directories(outbox, failure);
  // An outbox that exists already is no error, so later starts pass. Creating it also creates
  // dataDirectory, where the database and secret file go.
  if (failure) {
    return engine::fail("the built-in server cannot create its directory " + outbox.string() + ": " + failure.message());
  }
  server::ServerOptions options;
  options.host = "127.0.0.1";  // never reachable from other machines
  // Port 0 lets the system pick a free port; the chosen one is read back for url_.
  options.port = 0;
  options.databasePath = (dataDirectory / "server.db").string();
  options.secretFile = (dataDirectory / "server.secret").string();
  options.outboxDirectory = outbox.string();
  options.newestVersion = newestVersion;
  // The server's lines hold no code, secret or address; they join the game's log.
  options.log = [](const std::string& line) { engine::log::info("server: " + line); };

  engine::Result<std::unique_ptr<server::GameServer>> running = server::GameServer::start(options);
  if (!running) return engine::fail("the built-in server did not start: " + running.error());
  std::unique_ptr<BuiltInServer> built(new BuiltInServer());
  built->url_ = "http://127.0.0.1:" + std::to_string((*running)->port()) + "/";
  built->outbox_ = outbox;
  // Moved last, because the url above still reads the port through running.
  built->server_ = std::move(running).value();
  return built;
}

BuiltInServer::~BuiltInServer() { stop(); }

int BuiltInServer::port() const { return server_ ? server_->port() : 0; }

void BuiltInServer::stop() {
  // The pointer is kept, so the destructor stops the server again after an explicit stop().
  if (server_) server_->stop();
}

}  // namespace kestrune
