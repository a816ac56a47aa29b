// Request latency of the in-process server on loopback: a fresh connection per request, with
// 0 or 500 idle connections held open (compare the two in the same run: the idle ones must not
// slow a new request down, let alone starve it), and a profile read on a kept-alive connection.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "server/GameServer.h"

namespace {

using kestrune::server::GameServer;
using kestrune::server::ServerOptions;

struct BenchServer {
  BenchServer() {
    std::random_device seed;
    directory = std::filesystem::temp_directory_path() /
                ("kestrune-server-bench-" + std::to_string(::getpid()) + "-" + std::to_string(seed()));
    std::filesystem::create_directories(directory);
    ServerOptions options;
    options.databasePath = (directory / "bench.db").string();
    options.outboxDirectory = (directory / "outbox").string();
    options.secretFile = (directory / "secret").string();
    options.log = [](const std::string&) {};
    options.maxConnectionsPerAddress = 1024;  // all 500 idle connections stay open
    auto started = GameServer::start(options);
    if (!started) throw std::runtime_error(started.error());
    server = std::move(started).value();
  }
  ~BenchServer() {
    server.reset();
    std::filesystem::remove_all(directory);
  }
  std::filesystem::path directory;
  std::unique_ptr<GameServer> server;
};

// From 127.0.0.2, so that the idle connections never count toward the address the measured
// requests come from.
int connectIdle(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in source{};
  source.sin_family = AF_INET;
  source.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1);
  ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void newConnectionRequest(benchmark::State& state) {
  BenchServer bench;
  const int port = bench.server->port();
  std::vector<int> idle;
  for (int i = 0; i < state.range(0); ++i) idle.push_back(connectIdle(port));
  double worst = 0;  // seconds
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(5);
    auto result = client.Post("/checknet.php", "", "application/x-www-form-urlencoded");
    if (!result || result->body != "ok") {
      state.SkipWithError("request failed");
      break;
    }
    worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["worst_ms"] = worst * 1000;
  for (int fd : idle) {
    if (fd >= 0) ::close(fd);
  }
}
BENCHMARK(newConnectionRequest)->Arg(0)->Arg(500)->Unit(benchmark::kMicrosecond)->Iterations(500);

void profileReadKeptAlive(benchmark::State& state) {
  BenchServer bench;
  httplib::Client client("127.0.0.1", bench.server->port());
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);  // head and body go out as two writes; no Nagle delay between
  auto made = client.Post("/makeid.php", "doid=1", "application/x-www-form-urlencoded");
  if (!made) {
    state.SkipWithError("makeid failed");
    return;
  }
  std::string body = "myid=" + made->body;
  for (auto _ : state) {
    auto result = client.Post("/getinfo.php", body, "application/x-www-form-urlencoded");
    if (!result || result->status != 200) {
      state.SkipWithError("getinfo failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(profileReadKeptAlive)->Unit(benchmark::kMicrosecond);

}  // namespace
