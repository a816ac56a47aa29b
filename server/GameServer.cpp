#include "server/GameServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "server/Database.h"
#include "server/Endpoints.h"
#include "server/Mailer.h"
#include "server/SecretFile.h"
#include "server/WorkerPool.h"

namespace kestrune::server {
namespace {

using SteadyClock = std::chrono::steady_clock;

// One open connection: when its current request began, for the request deadline (head and
// body must have arrived within it).
struct ConnectionState {
  int fd = -1;
  SteadyClock::time_point headStarted;
  bool inRequest = false;  // the request is complete and being served
};

// One request: its body as it arrives, then the reply a worker made for it.
struct RequestState {
  EndpointRequest request;
  bool tooLarge = false;
  bool dispatched = false;
  std::optional<EndpointReply> reply;
  ConnectionState* connection = nullptr;
};

// Counters for the "metrics" endpoint: what a load balancer or an operator watches.
struct Metrics {
  std::atomic<std::uint64_t> requests{0};
  std::array<std::atomic<std::uint64_t>, 6> byClass{};  // 1xx .. 5xx, by the first digit
  std::atomic<std::uint64_t> storageErrors{0};
  std::atomic<std::uint64_t> busy{0};
  std::atomic<std::uint64_t> headDeadlines{0};
  std::atomic<std::int64_t> openConnections{0};
};

std::string shortText(int status) {
  switch (status) {
    case 400: return "bad request";
    case 404: return "unknown endpoint";
    case 405: return "use POST";
    case 413: return "request too large";
    case 431: return "request headers too large";
    case 503: return "server busy, please retry";
    default: return status >= 500 ? "server error, please retry" : "request refused";
  }
}

std::string addressText(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = "";
  if (!address) return text;
  if (address->sa_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  } else if (address->sa_family == AF_INET6) {
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
                sizeof text);
  }
  return text;
}

// A bound, listening socket of our own: the port is known (and a busy one refused) before any
// file is made, and SO_REUSEPORT is not set, so a second server cannot silently share it.
// The socket's descriptor; the port it got goes into boundPort.
engine::Result<int> listenOn(const std::string& host, int port, int& boundPort) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  if (int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
    return engine::fail("cannot listen on " + host + ":" + service + ": " + ::gai_strerror(rc));
  }
  int fd = -1;
  int lastErrno = 0;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) {
      lastErrno = errno;
      continue;
    }
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
      lastErrno = errno;
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd < 0) return engine::fail("cannot listen on " + host + ":" + service + ": " + std::strerror(lastErrno));
  sockaddr_storage local{};
  socklen_t size = sizeof local;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size);
  boundPort = local.ss_family == AF_INET6
                  ? ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port)
                  : ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
  return fd;
}

}  // namespace

struct GameServer::Impl {
  ServerOptions options;
  std::unique_ptr<Database> database;
  std::unique_ptr<Mailer> mailer;
  std::unique_ptr<Endpoints> endpoints;
  std::unique_ptr<WorkerPool> workers;
  MHD_Daemon* daemon = nullptr;
  int listenFd = -1;
  int port = 0;
  bool inlineReads = false;  // profile reads answered on the HTTP thread (SQLite only)
  bool stopped = false;
  Metrics metrics;

  // Every open connection, for the sweeper that enforces the head deadline.
  std::mutex connectionsMutex;
  std::unordered_set<ConnectionState*> connections;
  std::thread sweeper;
  std::mutex sweeperMutex;
  std::condition_variable sweeperWake;
  bool sweeperStop = false;

  void log(const std::string& line) const { options.log(line); }
  EndpointReply serveInternal(const EndpointRequest& request);
  MHD_Result queue(MHD_Connection* connection, const EndpointReply& reply);
  void sweep();
};

namespace {

void notifyConnection(void* cls, MHD_Connection* connection, void** socketContext,
                      MHD_ConnectionNotificationCode code) {
  auto* impl = static_cast<GameServer::Impl*>(cls);
  if (code == MHD_CONNECTION_NOTIFY_STARTED) {
    auto* state = new ConnectionState();
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    state->fd = info ? info->connect_fd : -1;
    state->headStarted = SteadyClock::now();
    *socketContext = state;
    std::lock_guard lock(impl->connectionsMutex);
    impl->connections.insert(state);
    ++impl->metrics.openConnections;
  } else if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
    auto* state = static_cast<ConnectionState*>(*socketContext);
    if (!state) return;
    {
      // Removed before the library closes the descriptor, so the sweeper never touches a
      // descriptor that has been reused.
      std::lock_guard lock(impl->connectionsMutex);
      impl->connections.erase(state);
      --impl->metrics.openConnections;
    }
    delete state;
    *socketContext = nullptr;
  }
}

void requestCompleted(void* cls, MHD_Connection* connection, void** requestContext,
                      MHD_RequestTerminationCode) {
  auto* impl = static_cast<GameServer::Impl*>(cls);
  auto* request = static_cast<RequestState*>(*requestContext);
  delete request;
  *requestContext = nullptr;
  // The next request on a kept-alive connection gets a full head deadline of its own.
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  if (info && info->socket_context) {
    auto* state = static_cast<ConnectionState*>(info->socket_context);
    std::lock_guard lock(impl->connectionsMutex);
    state->headStarted = SteadyClock::now();
    state->inRequest = false;
  }
}

MHD_Result addHeaderBytes(void* cls, MHD_ValueKind, const char* name, const char* value) {
  *static_cast<std::size_t*>(cls) += std::strlen(name) + (value ? std::strlen(value) : 0) + 4;
  return MHD_YES;
}

MHD_Result handleRequest(void* cls, MHD_Connection* connection, const char* url,
                         const char* method, const char*, const char* uploadData,
                         size_t* uploadSize, void** requestContext) {
  auto* impl = static_cast<GameServer::Impl*>(cls);
  auto* state = static_cast<RequestState*>(*requestContext);
  if (!state) {
    // The whole head is here.
    state = new RequestState();
    *requestContext = state;
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    if (info && info->socket_context) {
      state->connection = static_cast<ConnectionState*>(info->socket_context);
    }
    // The pool bounds a head's memory; these bound what a request may carry in it.
    std::size_t headBytes = std::strlen(url) + std::strlen(method);
    auto headers = static_cast<std::size_t>(MHD_get_connection_values(
        connection, MHD_HEADER_KIND, &addHeaderBytes, &headBytes));
    if (headers > impl->options.maxHeaderCount || headBytes > impl->options.maxHeaderBytes) {
      return impl->queue(connection, EndpointReply{431, shortText(431), {{"Connection", "close"}}});
    }
    EndpointRequest& r = state->request;
    r.method = method;
    r.path = url;
    const char* type = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Type");
    r.contentType = type ? type : "";
    if (const char* secret = MHD_lookup_connection_value(connection, MHD_HEADER_KIND,
                                                         std::string(deviceSecretHeader).c_str())) {
      r.deviceSecret = secret;
    }
    const MHD_ConnectionInfo* peer =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    r.clientAddress = addressText(peer ? peer->client_addr : nullptr);
    if (const char* length =
            MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Length")) {
      // Refused before a byte of the body is read.
      char* end = nullptr;
      unsigned long long promised = std::strtoull(length, &end, 10);
      if (end != length && promised > impl->options.maxBodyBytes) {
        return impl->queue(connection, EndpointReply{413, shortText(413), {{"Connection", "close"}}});
      }
    }
    return MHD_YES;
  }
  if (*uploadSize > 0) {
    if (state->request.body.size() + *uploadSize > impl->options.maxBodyBytes) {
      state->tooLarge = true;
    } else {
      state->request.body.append(uploadData, *uploadSize);
    }
    *uploadSize = 0;
    return MHD_YES;
  }
  // The whole request is here: from now on its time is the server's, not the client's.
  if (state->connection && !state->connection->inRequest) {
    std::lock_guard lock(impl->connectionsMutex);
    state->connection->inRequest = true;
  }
  if (state->tooLarge) {
    return impl->queue(connection, EndpointReply{413, shortText(413), {{"Connection", "close"}}});
  }
  if (state->reply) return impl->queue(connection, *state->reply);
  if (state->dispatched) return MHD_YES;

  const std::string& path = state->request.path;
  if (path == "/health" || path == "/metrics") {
    return impl->queue(connection, impl->serveInternal(state->request));
  }
  // Answers that cannot stall run right here: those without storage, and on SQLite the profile
  // read, one indexed statement that in WAL mode never waits for the writer (at most for a free
  // reader connection, a matter of microseconds). The hand-over to a worker and back costs more
  // than such a read. Everything that writes, mails or crosses a network goes to a worker.
  if (path == "/checknet.php" || path == "/getversion.php" ||
      (path == "/getinfo.php" && impl->inlineReads)) {
    return impl->queue(connection, impl->endpoints->handle(state->request));
  }
  // The request runs on a worker; this HTTP thread goes back to its other connections and the
  // worker resumes this one with the reply.
  state->dispatched = true;
  MHD_suspend_connection(connection);
  bool queued = impl->workers->tryEnqueue([impl, connection, state] {
    state->reply = impl->endpoints->handle(state->request);
    MHD_resume_connection(connection);
  });
  if (!queued) {
    ++impl->metrics.busy;
    EndpointReply busy{503, shortText(503), {{"Retry-After", "1"}, {"Connection", "close"}}};
    state->reply = busy;
    MHD_resume_connection(connection);
  }
  return MHD_YES;
}

void logFromLibrary(void* cls, const char* format, va_list arguments) {
  auto* impl = static_cast<GameServer::Impl*>(cls);
  char text[512];
  std::vsnprintf(text, sizeof text, format, arguments);
  std::string line(text);
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  for (char& c : line) {
    if (c == '"') c = '\'';
  }
  impl->log("level=warning source=http message=\"" + line + "\"");
}

}  // namespace

MHD_Result GameServer::Impl::queue(MHD_Connection* connection, const EndpointReply& reply) {
  ++metrics.requests;
  ++metrics.byClass[static_cast<std::size_t>(std::clamp(reply.status / 100, 0, 5))];
  if (reply.status == 500) ++metrics.storageErrors;
  MHD_Response* response = MHD_create_response_from_buffer(
      reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
  if (!response) return MHD_NO;
  for (const auto& [name, value] : reply.headers) {
    MHD_add_response_header(response, name.c_str(), value.c_str());
  }
  MHD_add_response_header(response, "Content-Type", "text/plain; charset=utf-8");
  MHD_add_response_header(response, "Cache-Control", "no-store");
  MHD_Result result = MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
  MHD_destroy_response(response);
  return result;
}

EndpointReply GameServer::Impl::serveInternal(const EndpointRequest& request) {
  if (request.path == "/health") {
    // For a load balancer: 200 only while the store answers.
    bool ok = database->read([](Connection& c) {
      auto one = c.prepare("SELECT 1");
      return one.step() == Statement::Step::row;
    });
    if (!ok) {
      log("level=error endpoint=health status=503 cause=\"" + Database::lastError() + "\"");
      return EndpointReply{503, "storage unavailable", {}};
    }
    return EndpointReply{200, "ok", {}};
  }
  std::string text;
  auto line = [&](const char* name, const char* help, std::uint64_t value, const char* type) {
    text += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n" +
            name + " " + std::to_string(value) + "\n";
  };
  line("kestrune_requests_total", "Requests answered.", metrics.requests, "counter");
  text += "# HELP kestrune_responses_total Requests answered, by status class.\n"
          "# TYPE kestrune_responses_total counter\n";
  for (std::size_t c = 1; c <= 5; ++c) {
    text += "kestrune_responses_total{class=\"" + std::to_string(c) + "xx\"} " +
            std::to_string(metrics.byClass[c].load()) + "\n";
  }
  line("kestrune_server_errors_total", "Requests answered 500.", metrics.storageErrors, "counter");
  line("kestrune_busy_total", "Requests answered 503 because every worker was busy.",
       metrics.busy, "counter");
  line("kestrune_head_deadline_closes_total",
       "Connections closed because their request head did not arrive in time.",
       metrics.headDeadlines, "counter");
  line("kestrune_open_connections", "Open client connections.",
       static_cast<std::uint64_t>(std::max<std::int64_t>(metrics.openConnections, 0)), "gauge");
  return EndpointReply{200, text, {}};
}

void GameServer::Impl::sweep() {
  const auto deadline = std::chrono::seconds(options.headDeadlineSeconds);
  std::unique_lock wait(sweeperMutex);
  while (!sweeperStop) {
    sweeperWake.wait_for(wait, std::chrono::milliseconds(200));
    const auto now = SteadyClock::now();
    std::lock_guard lock(connectionsMutex);
    for (ConnectionState* c : connections) {
      if (c->inRequest || c->fd < 0 || now - c->headStarted < deadline) continue;
      // The library notices the hang-up and closes the connection on its own thread.
      ::shutdown(c->fd, SHUT_RDWR);
      c->fd = -1;
      ++metrics.headDeadlines;
    }
  }
}

GameServer::GameServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

GameServer::~GameServer() { stop(); }

int GameServer::port() const { return impl_->port; }

engine::Result<std::unique_ptr<GameServer>> GameServer::start(const ServerOptions& options) {
  // A client that hangs up mid-reply must not kill the process with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);

  auto impl = std::make_unique<Impl>();
  impl->options = options;
  if (!impl->options.log) {
    impl->options.log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  }
  if (!impl->options.clock) impl->options.clock = systemClock();
  const ServerOptions& o = impl->options;
  if (o.databasePath.empty() || o.secretFile.empty()) return engine::fail("a database path and a secret file are required");
  if (o.smtpUrl.empty() && o.outboxDirectory.empty()) return engine::fail("an outbox directory or an SMTP URL is required");
  // The port first: a busy one must fail the start before any file is made.
  const engine::Result<int> listening = listenOn(o.host, o.port, impl->port);
  if (!listening) return engine::fail(listening.error());
  impl->listenFd = *listening;
  // What this start creates, so that a start that fails leaves nothing new behind.
  bool createdOutbox = false;
  bool createdSecret = false;
  auto fail = [&](std::string why) -> engine::Result<std::unique_ptr<GameServer>> {
    impl->endpoints.reset();
    impl->database.reset();
    if (impl->listenFd >= 0) ::close(impl->listenFd);
    if (createdSecret) ::unlink(o.secretFile.c_str());
    if (createdOutbox) ::rmdir(o.outboxDirectory.c_str());
    return engine::fail(std::move(why));
  };
  if (o.smtpUrl.empty()) {
    if (::mkdir(o.outboxDirectory.c_str(), 0700) == 0) {
      createdOutbox = true;
    } else if (errno != EEXIST) {
      return fail("cannot create outbox " + o.outboxDirectory + ": " + std::strerror(errno));
    }
    impl->mailer = makeOutboxMailer(o.outboxDirectory);
  } else {
    impl->mailer = makeSmtpMailer(o.smtpUrl);
  }
  engine::Result<Bytes> key = loadOrCreateSecret(o.secretFile, &createdSecret);
  if (!key) return fail(key.error());
  std::size_t readers = o.readers;
  if (readers == 0) {
    readers = std::clamp<std::size_t>(2 * std::thread::hardware_concurrency(), 4, 64);
  }
  engine::Result<std::unique_ptr<Database>> database = Database::open(o.databasePath, readers);
  if (!database) return fail(database.error());
  impl->database = std::move(database).value();
  impl->endpoints = std::make_unique<Endpoints>(impl->options, *impl->database, *impl->mailer,
                                                std::move(*key));
  impl->workers = std::make_unique<WorkerPool>(o.maxWorkers, o.maxQueued);
  impl->inlineReads = !Database::isPostgresUrl(o.databasePath);

  unsigned threads = static_cast<unsigned>(
      o.httpThreads ? o.httpThreads
                    : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 8));
  // The pool of one connection holds its read buffer, its headers and its reply: the head
  // limit plus the body limit plus room for the reply bounds it, so a flood of headers is
  // refused with 431 once the pool is full and its memory is given back with the connection.
  std::size_t memory = o.maxHeaderBytes + o.maxBodyBytes + 4096;
  MHD_OptionItem settings[] = {
      // The logger first, so that the library's remarks on the options after it reach our log.
      {MHD_OPTION_EXTERNAL_LOGGER, reinterpret_cast<intptr_t>(&logFromLibrary), impl.get()},
      {MHD_OPTION_LISTEN_SOCKET, impl->listenFd, nullptr},
      {MHD_OPTION_THREAD_POOL_SIZE, threads, nullptr},
      {MHD_OPTION_CONNECTION_LIMIT, static_cast<intptr_t>(o.maxConnections), nullptr},
      {MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<intptr_t>(o.maxConnectionsPerAddress), nullptr},
      {MHD_OPTION_CONNECTION_TIMEOUT, o.keepAliveTimeoutSeconds, nullptr},
      {MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<intptr_t>(memory), nullptr},
      {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&notifyConnection), impl.get()},
      {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&requestCompleted), impl.get()},
      {MHD_OPTION_END, 0, nullptr},
  };
  impl->daemon = MHD_start_daemon(
      MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG |
          MHD_USE_ITC,
      0, nullptr, nullptr, reinterpret_cast<MHD_AccessHandlerCallback>(&handleRequest), impl.get(),
      MHD_OPTION_ARRAY, settings, MHD_OPTION_END);
  if (!impl->daemon) return fail("cannot start the HTTP server on " + o.host + ":" +
                                 std::to_string(impl->port));
  impl->listenFd = -1;  // the library owns it now
  Impl* raw = impl.get();
  impl->sweeper = std::thread([raw] { raw->sweep(); });
  return std::unique_ptr<GameServer>(new GameServer(std::move(impl)));
}

void GameServer::stop() {
  if (!impl_ || impl_->stopped) return;
  impl_->stopped = true;
  // No new connections; the requests on the workers finish and are answered (a suspended
  // connection must be resumed before the library may stop).
  MHD_socket listening = MHD_quiesce_daemon(impl_->daemon);
  impl_->workers->shutdown();
  {
    std::lock_guard lock(impl_->sweeperMutex);
    impl_->sweeperStop = true;
  }
  impl_->sweeperWake.notify_all();
  if (impl_->sweeper.joinable()) impl_->sweeper.join();
  MHD_stop_daemon(impl_->daemon);
  if (listening != MHD_INVALID_SOCKET) ::close(listening);
  impl_->daemon = nullptr;
  impl_->endpoints.reset();
  impl_->database.reset();
}

std::string checkDatabaseIntegrity(const std::string& location) {
  engine::Result<std::unique_ptr<Database>> database = Database::open(location, 1);
  if (!database) return database.error();
  return (*database)->integrityCheck();
}

}  // namespace kestrune::server
