// With an SMTP URL the codes go out over SMTP (to a minimal SMTP server on loopback here).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "ServerFixture.h"

namespace kestrune::server::test {
namespace {

// Accepts SMTP sessions on an ephemeral loopback port and keeps each mail's DATA text.
class FakeSmtpServer {
 public:
  FakeSmtpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 4);
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeSmtpServer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  int port() const { return port_; }
  std::vector<std::string> mails() {
    std::lock_guard lock(mutex_);
    return mails_;
  }

 private:
  void serve() {
    for (;;) {
      int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      timeval timeout{5, 0};  // seconds; a stuck session must not hang the test
      ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
      session(client);
      ::close(client);
    }
  }
  void say(int client, const std::string& line) {
    ::send(client, line.data(), line.size(), MSG_NOSIGNAL);
  }
  void session(int client) {
    say(client, "220 fake ESMTP\r\n");
    std::string buffer;
    bool inData = false;
    char chunk[4096];
    for (;;) {
      auto end = buffer.find(inData ? "\r\n.\r\n" : "\r\n");
      if (end == std::string::npos) {
        ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
        if (n <= 0) return;
        buffer.append(chunk, static_cast<std::size_t>(n));
        continue;
      }
      if (inData) {
        {
          std::lock_guard lock(mutex_);
          mails_.push_back(buffer.substr(0, end));
        }
        buffer.erase(0, end + 5);
        inData = false;
        say(client, "250 queued\r\n");
        continue;
      }
      std::string line = buffer.substr(0, end);
      buffer.erase(0, end + 2);
      if (line.rfind("DATA", 0) == 0) {
        inData = true;
        say(client, "354 go ahead\r\n");
      } else if (line.rfind("QUIT", 0) == 0) {
        say(client, "221 bye\r\n");
        return;
      } else {
        say(client, "250 ok\r\n");
      }
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> mails_;
};

TEST(SmtpMail, ACodeSentOverSmtpConfirmsTheAddress) {
  FakeSmtpServer smtp;
  ServerOptions options;
  options.smtpUrl = "smtp://127.0.0.1:" + std::to_string(smtp.port());
  ServerFixture server(options);
  Player me = server.makePlayer();
  ASSERT_EQ(server.sendCode(me, "mailed@example.com").body, "ok");
  auto mails = smtp.mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_NE(mails[0].find("To: mailed@example.com\r\n"), std::string::npos);
  auto at = mails[0].find("code is ");
  ASSERT_NE(at, std::string::npos);
  std::string code = mails[0].substr(at + 8, 6);
  EXPECT_EQ(server.confirm(me, "mailed@example.com", code).body, "ok/" + std::to_string(me.id));
  EXPECT_FALSE(std::filesystem::exists(server.options().outboxDirectory))
      << "with SMTP nothing may go to the outbox";
}

}  // namespace
}  // namespace kestrune::server::test
