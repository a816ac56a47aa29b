#include "server/GameServer.h"

#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "server/Database.h"
#include "server/Endpoints.h"
#include "server/Mailer.h"
#include "server/SecretFile.h"
#include "server/WorkerPool.h"

namespace kestrune::server {

namespace {

// The library listens with a backlog of 5, so a burst of connections overflows the accept queue
// and clients stall in SYN retries; this reaches the listening socket to widen the backlog.
class HttpServer : public httplib::Server {
 public:
  bool widenBacklog() { return ::listen(svr_sock_, SOMAXCONN) == 0; }
};

}  // namespace

struct GameServer::Impl {
  ServerOptions options;
  std::unique_ptr<Database> database;
  std::unique_ptr<Mailer> mailer;
  std::unique_ptr<Endpoints> endpoints;
  HttpServer http;
  std::thread listener;
  int port = 0;
  bool stopped = false;
};

namespace {

std::string shortText(int status) {
  switch (status) {
    case 400: return "bad request";
    case 404: return "unknown endpoint";
    case 405: return "use POST";
    case 413: return "request too large";
    case 414: return "request line too long";
    case 503: return "server busy, please retry";
    default: return status >= 500 ? "server error, please retry" : "request refused";
  }
}

}  // namespace

GameServer::GameServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

GameServer::~GameServer() { stop(); }

int GameServer::port() const { return impl_->port; }

std::unique_ptr<GameServer> GameServer::start(const ServerOptions& options, std::string& error) {
  // A client that hangs up mid-reply must not kill the process with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);

  auto impl = std::make_unique<Impl>();
  impl->options = options;
  if (!impl->options.log) {
    impl->options.log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  }
  if (!impl->options.clock) impl->options.clock = systemClock();
  const ServerOptions& o = impl->options;
  if (o.databasePath.empty() || o.secretFile.empty()) {
    error = "a database path and a secret file are required";
    return nullptr;
  }
  if (o.smtpUrl.empty()) {
    if (o.outboxDirectory.empty()) {
      error = "an outbox directory or an SMTP URL is required";
      return nullptr;
    }
    if (::mkdir(o.outboxDirectory.c_str(), 0700) != 0 && errno != EEXIST) {
      error = "cannot create outbox " + o.outboxDirectory + ": " + std::strerror(errno);
      return nullptr;
    }
    impl->mailer = makeOutboxMailer(o.outboxDirectory);
  } else {
    impl->mailer = makeSmtpMailer(o.smtpUrl);
  }
  auto key = loadOrCreateSecret(o.secretFile, error);
  if (!key) return nullptr;
  std::size_t readers = o.readers;
  if (readers == 0) {
    readers = std::clamp<std::size_t>(2 * std::thread::hardware_concurrency(), 4, 64);
  }
  impl->database = Database::open(o.databasePath, readers, error);
  if (!impl->database) return nullptr;
  impl->endpoints = std::make_unique<Endpoints>(impl->options, *impl->database, *impl->mailer,
                                                std::move(*key));

  HttpServer& http = impl->http;
  const std::size_t maxWorkers = o.maxWorkers;
  const std::size_t maxQueued = o.maxQueued;
  http.new_task_queue = [maxWorkers, maxQueued] { return new WorkerPool(maxWorkers, maxQueued); };
  http.set_payload_max_length(o.maxBodyBytes);
  http.set_read_timeout(o.readTimeoutSeconds, 0);
  http.set_write_timeout(o.writeTimeoutSeconds, 0);
  http.set_keep_alive_timeout(o.keepAliveTimeoutSeconds);
  http.set_keep_alive_max_count(o.keepAliveMaxRequests);
  http.set_tcp_nodelay(true);
  // The library's default also sets SO_REUSEPORT, which lets a second server (perhaps on another
  // database) silently share the port; a busy port must fail the start instead.
  http.set_socket_options([](int socket) {
    int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });

  http.set_pre_routing_handler([](const httplib::Request&, httplib::Response& res) {
    if (!WorkerPool::overloaded()) return httplib::Server::HandlerResponse::Unhandled;
    res.status = 503;
    res.set_header("Retry-After", "1");
    res.set_header("Connection", "close");
    res.set_content(shortText(503), "text/plain");
    return httplib::Server::HandlerResponse::Handled;
  });
  Endpoints* endpoints = impl->endpoints.get();
  auto serve = [endpoints](const httplib::Request& req, httplib::Response& res) {
    EndpointRequest request;
    request.method = req.method;
    request.path = req.path;
    request.contentType = req.get_header_value("Content-Type");
    request.body = req.body;
    if (req.has_header(std::string(deviceSecretHeader).c_str())) {
      request.deviceSecret = req.get_header_value(std::string(deviceSecretHeader).c_str());
    }
    request.clientAddress = req.remote_addr;
    EndpointReply reply = endpoints->handle(request);
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers) res.set_header(name.c_str(), value);
    res.set_header("Cache-Control", "no-store");
    res.set_content(reply.body, "text/plain; charset=utf-8");
  };
  http.Post(".*", serve);
  http.Get(".*", serve);
  http.Put(".*", serve);
  http.Delete(".*", serve);
  http.Patch(".*", serve);
  // Library-made errors (too large, unparsable request) get the same short text replies.
  http.set_error_handler(httplib::Server::HandlerWithResponse(
      [](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    res.set_content(shortText(res.status), "text/plain; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
  }));
  http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content(shortText(500), "text/plain; charset=utf-8");
  });

  int port = o.port;
  if (port == 0) {
    port = http.bind_to_any_port(o.host);
  } else if (!http.bind_to_port(o.host, port)) {
    port = -1;
  }
  if (port <= 0) {
    error = "cannot listen on " + o.host + ":" + std::to_string(o.port);
    return nullptr;
  }
  if (!http.widenBacklog()) {
    error = "cannot listen on " + o.host + ":" + std::to_string(port);
    return nullptr;
  }
  impl->port = port;
  auto finished = std::make_shared<std::atomic<bool>>(false);
  impl->listener = std::thread([&http, finished] {
    http.listen_after_bind();
    *finished = true;
  });
  // stop() only takes effect once the library reports running, so wait for that here.
  while (!http.is_running() && !*finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (*finished) {
    impl->listener.join();
    error = "the HTTP listener stopped at once";
    return nullptr;
  }
  return std::unique_ptr<GameServer>(new GameServer(std::move(impl)));
}

namespace {

// The library's workers wait out the whole keep-alive time-out on an idle connection, even after
// stop, so a stop would take that long. Shutting the read side of every connection accepted on
// our port wakes them at once; the write side stays open, so a request being answered still gets
// its reply. Linux: the process's sockets are found under /proc/self/fd.
void wakeIdleConnections(int port) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    int fd = 0;
    try {
      fd = std::stoi(entry.path().filename().string());
    } catch (...) {
      continue;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) continue;
    int listening = 0;
    socklen_t length = sizeof listening;
    if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) != 0 || listening) continue;
    sockaddr_storage local{};
    socklen_t size = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0) continue;
    int localPort = -1;
    if (local.ss_family == AF_INET) localPort = ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
    if (local.ss_family == AF_INET6) localPort = ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port);
    if (localPort == port) ::shutdown(fd, SHUT_RD);
  }
}

}  // namespace

void GameServer::stop() {
  if (!impl_ || impl_->stopped) return;
  impl_->stopped = true;
  impl_->http.stop();
  wakeIdleConnections(impl_->port);
  if (impl_->listener.joinable()) impl_->listener.join();
  impl_->endpoints.reset();
  impl_->database.reset();
}

std::string checkDatabaseIntegrity(const std::string& path) {
  std::string error;
  auto database = Database::open(path, 1, error);
  if (!database) return error;
  return database->integrityCheck();
}

}  // namespace kestrune::server
