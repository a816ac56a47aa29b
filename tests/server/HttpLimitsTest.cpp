// The HTTP layer under pressure: idle connections, a full pool, a client that hangs up.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "ServerFixture.h"

namespace kestrune::server::test {
namespace {

// An open TCP connection that sends nothing, closed when it goes out of scope.
class IdleConnection {
 public:
  explicit IdleConnection(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~IdleConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  IdleConnection(IdleConnection&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  bool open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

TEST(ServerHttpLimits, FiveHundredIdleConnectionsDoNotStopANewRequest) {
  ServerFixture server;
  std::vector<IdleConnection> idle;
  for (int i = 0; i < 500; ++i) {
    idle.emplace_back(server.port());
    ASSERT_TRUE(idle.back().open()) << "connection " << i;
  }
  Reply reply = server.post("/checknet.php", {});
  EXPECT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body, "ok");
}

TEST(ServerHttpLimits, AFullPoolAnswers503InsteadOfQueueing) {
  ServerOptions options;
  options.maxWorkers = 1;
  options.maxQueued = 0;
  ServerFixture server(options);
  {
    IdleConnection holder(server.port());  // takes the only worker
    ASSERT_TRUE(holder.open());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Reply busy = server.post("/checknet.php", {});
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(busy.body, "server busy, please retry");
  }
  // Once the holder hangs up the worker serves again (bounded wait for it to notice).
  Reply reply;
  for (int attempt = 0; attempt < 200 && reply.status != 200; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    reply = server.post("/checknet.php", {});
  }
  EXPECT_EQ(reply.status, 200);
}

TEST(ServerHttpLimits, AClientThatHangsUpMidRequestLeavesTheServerServing) {
  ServerFixture server;
  for (int i = 0; i < 20; ++i) {
    IdleConnection c(server.port());
    ASSERT_TRUE(c.open());
    // Promise a body, send half of it, hang up with a reset.
    std::string head =
        "POST /getinfo.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Content-Length: 100\r\n\r\nmyid=1";
    ASSERT_GT(::send(c.fd(), head.data(), head.size(), MSG_NOSIGNAL), 0);
    linger reset{1, 0};
    ::setsockopt(c.fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  }
  EXPECT_EQ(server.post("/checknet.php", {}).body, "ok");
}

}  // namespace
}  // namespace kestrune::server::test
