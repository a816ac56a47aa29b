// The HTTP layer under pressure: slow and idle connections, floods of headers, a full pool, a
// client that hangs up. All traffic stays on the loopback network.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "ServerFixture.h"

namespace kestrune::server::test {
namespace {

using std::chrono::steady_clock;

// An open TCP connection to the server, from 127.0.0.1 or another loopback address (so that a
// test can play a second client address), closed when it goes out of scope.
class RawConnection {
 public:
  explicit RawConnection(int port, const char* from = "127.0.0.1") {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &source.sin_addr);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
        ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawConnection(RawConnection&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  bool open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  bool send(const std::string& bytes) const {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // Everything the server sends until it closes or the time is up.
  std::string receive(std::chrono::milliseconds within) const {
    std::string text;
    auto end = steady_clock::now() + within;
    while (steady_clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - steady_clock::now());
      if (::poll(&p, 1, static_cast<int>(std::max<long>(left.count(), 1))) <= 0) continue;
      char buffer[4096];
      ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }
  // True when the server has closed the connection (a read returns end of file or a reset).
  bool closedWithin(std::chrono::milliseconds within) const {
    return receive(within).size() >= 0 && [&] {
      char byte;
      return ::recv(fd_, &byte, 1, MSG_DONTWAIT) <= 0 && errno != EAGAIN;
    }();
  }

 private:
  int fd_ = -1;
};

const std::string formHead =
    "POST /checknet.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n";

long residentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

TEST(ServerHttpLimits, TwoThousandSlowConnectionsFromOneAddressDoNotStopAnotherClient) {
  ServerFixture server;
  // 2 000 connections from 127.0.0.2 that each start a request and trickle header lines.
  std::vector<RawConnection> slow;
  for (int i = 0; i < 2000; ++i) {
    slow.emplace_back(server.port(), "127.0.0.2");
    if (slow.back().open()) slow.back().send(formHead);
  }
  for (int round = 0; round < 3; ++round) {
    for (auto& c : slow) {
      if (c.open()) c.send("X-Slow: " + std::to_string(round) + "\r\n");
    }
    auto started = steady_clock::now();
    Reply reply = server.post("/checknet.php", {});
    auto took = steady_clock::now() - started;
    EXPECT_EQ(reply.body, "ok");
    EXPECT_LT(took, std::chrono::seconds(1)) << "round " << round;
  }
  // The address's share is capped: most of its connections were closed at once.
  int stillOpen = 0;
  for (auto& c : slow) {
    char byte;
    ssize_t n = ::recv(c.fd(), &byte, 1, MSG_DONTWAIT);
    stillOpen += n < 0 && errno == EAGAIN;
  }
  EXPECT_LE(stillOpen, static_cast<int>(server.options().maxConnectionsPerAddress));
}

TEST(ServerHttpLimits, ARequestHeadThatTricklesPastTheDeadlineIsClosed) {
  ServerOptions options;
  options.headDeadlineSeconds = 1;
  ServerFixture server(options);
  RawConnection c(server.port());
  ASSERT_TRUE(c.open());
  ASSERT_TRUE(c.send(formHead));
  // A header line every 300 ms keeps it from ever idling out, but the whole head is late.
  auto started = steady_clock::now();
  bool closed = false;
  for (int i = 0; i < 20 && !closed; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    closed = !c.send("X-Trickle: " + std::to_string(i) + "\r\n");
    char byte;
    ssize_t n = ::recv(c.fd(), &byte, 1, MSG_DONTWAIT);
    closed = closed || n == 0 || (n < 0 && errno != EAGAIN);
  }
  EXPECT_TRUE(closed);
  EXPECT_LT(steady_clock::now() - started, std::chrono::seconds(4));
  EXPECT_EQ(server.post("/checknet.php", {}).body, "ok");
}

TEST(ServerHttpLimits, FloodsOfHeadersAreRefusedWithBoundedMemory) {
  ServerFixture server;
  struct Case {
    const char* what;
    int lines;
    std::size_t lineBytes;
  };
  const Case cases[] = {
      {"too many header lines", 100, 10},
      {"one huge header line", 1, 100000},
      {"64 MiB of header lines", 64 * 1024, 1024},
  };
  long before = residentKilobytes();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    RawConnection c(server.port());
    ASSERT_TRUE(c.open());
    c.send(formHead);
    std::string line = "X-Flood: " + std::string(k.lineBytes, 'a') + "\r\n";
    std::string batch;
    for (int i = 0; i < 64; ++i) batch += line;
    int sent = 0;
    for (; sent < k.lines; sent += 64) {
      int n = std::min(64, k.lines - sent);
      if (!c.send(n == 64 ? batch : batch.substr(0, line.size() * static_cast<std::size_t>(n)))) {
        break;  // the server refused and closed
      }
    }
    c.send("Content-Length: 0\r\n\r\n");
    std::string reply = c.receive(std::chrono::milliseconds(2000));
    EXPECT_TRUE(reply.rfind("HTTP/1.1 431", 0) == 0 || reply.rfind("HTTP/1.1 400", 0) == 0)
        << reply.substr(0, 80);
  }
  long after = residentKilobytes();
  EXPECT_LT(after - before, 50 * 1024) << "resident memory grew by " << (after - before) << " KiB";
  EXPECT_EQ(server.post("/checknet.php", {}).body, "ok");
}

TEST(ServerHttpLimits, APostWithoutContentLengthOrBodyIsAnEmptyForm) {
  ServerFixture server;
  RawConnection c(server.port());
  ASSERT_TRUE(c.open());
  ASSERT_TRUE(c.send("POST /checknet.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
  std::string reply = c.receive(std::chrono::milliseconds(2000));
  EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
  EXPECT_EQ(reply.substr(reply.size() - 4), "\r\nok");
}

TEST(ServerHttpLimits, FiveHundredIdleConnectionsDoNotStopANewRequest) {
  ServerFixture server;
  std::vector<RawConnection> idle;
  for (int i = 0; i < 500; ++i) {
    idle.emplace_back(server.port(), i % 2 ? "127.0.0.3" : "127.0.0.4");
    ASSERT_TRUE(idle.back().open()) << "connection " << i;
  }
  Reply reply = server.post("/checknet.php", {});
  EXPECT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body, "ok");
}

TEST(ServerHttpLimits, AFullPoolAnswers503InsteadOfQueueing) {
  // A mail server that takes the connection and never greets holds the only worker.
  int mailServer = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(mailServer, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(mailServer, 4), 0);
  ::getsockname(mailServer, reinterpret_cast<sockaddr*>(&address), &size);
  ServerOptions options;
  options.maxWorkers = 1;
  options.maxQueued = 0;
  options.smtpUrl = "smtp://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  ServerFixture server(options);
  Player me = server.makePlayer();
  std::thread stuck([&] { server.sendCode(me, "slow@example.com"); });
  // Any request that needs a worker is turned away now ("checknet.php" needs none).
  Reply busy;
  for (int attempt = 0; attempt < 200 && busy.status != 503; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    busy = server.post("/makeid.php", {{"doid", "1"}});
  }
  EXPECT_EQ(busy.status, 503);
  EXPECT_EQ(busy.body, "server busy, please retry");
  ::shutdown(mailServer, SHUT_RDWR);
  ::close(mailServer);  // the mail fails, the worker is free again
  stuck.join();
  Reply reply;
  for (int attempt = 0; attempt < 200 && reply.status != 200; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    reply = server.post("/makeid.php", {{"doid", "1"}});
  }
  EXPECT_EQ(reply.status, 200);
}

TEST(ServerHttpLimits, AClientThatHangsUpMidRequestLeavesTheServerServing) {
  ServerFixture server;
  for (int i = 0; i < 20; ++i) {
    RawConnection c(server.port());
    ASSERT_TRUE(c.open());
    // Promise a body, send half of it, hang up with a reset.
    std::string head =
        "POST /getinfo.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Content-Length: 100\r\n\r\nmyid=1";
    ASSERT_TRUE(c.send(head));
    linger reset{1, 0};
    ::setsockopt(c.fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  }
  EXPECT_EQ(server.post("/checknet.php", {}).body, "ok");
}

TEST(ServerHttpLimits, HealthAndMetricsAnswerForOperators) {
  ServerFixture server;
  EXPECT_EQ(server.post("/health", {}).body, "ok");
  server.post("/nothing.php", {});
  std::string metrics = server.post("/metrics", {}).body;
  EXPECT_NE(metrics.find("kestrune_responses_total{class=\"4xx\"} 1"), std::string::npos) << metrics;
  EXPECT_NE(metrics.find("kestrune_open_connections"), std::string::npos) << metrics;
}

}  // namespace
}  // namespace kestrune::server::test
