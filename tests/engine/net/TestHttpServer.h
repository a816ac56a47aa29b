/*
 * The constructor binds and listens before it starts the thread, so the port is known and clients
 * can connect once it returns. The thread loops in run and hands each connection to serve, which
 * parses the request, records it and acts on the handler's reply. Tests swap the handler and read
 * the requests from their own thread, under the mutex the server thread also takes. pumpUntil is
 * the waiting side: it drives a client on the test's thread until a condition holds.
 */
#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests: one thread, one connection at a time, every
// request recorded as it arrived on the wire. The handler decides per request whether to answer,
// to hang (keep the connection open and never answer) or to close the connection mid-body.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine::testing {

struct ReceivedRequest {
  std::string method;
  std::string target;  // the path as sent
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // Compares names without regard to case, as HTTP does; for a repeated header the first value
  // wins.
  std::optional<std::string> header(const std::string& name) const {
    auto lower = [](std::string s) {
      std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
      return s;
    };
    for (const auto& [key, value] : headers) {
      if (lower(key) == lower(name)) return value;
    }
    return std::nullopt;
  }
};

struct ServerReply {
  enum class Kind { answer, hang, closeMidBody };
  Kind kind = Kind::answer;
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;

  static ServerReply text(std::string body, int status = 200) { return {Kind::answer, status, std::move(body), {}}; }
  static ServerReply hang() { return {Kind::hang, 0, {}, {}}; }
  static ServerReply closeMidBody() { return {Kind::closeMidBody, 200, {}, {}}; }
};

class TestHttpServer {
 public:
  using Handler = std::function<ServerReply(const ReceivedRequest&)>;

  // port 0 picks a free one; a given port is reused (to bring a stopped server back).
  explicit TestHttpServer(Handler handler = [](const ReceivedRequest&) { return ServerReply::text("ok"); },
                          uint16_t port = 0)
      : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) throw std::runtime_error("test server: no socket");
    // Set before bind, so that a given port can be taken again while old connections of a stopped
    // server still linger in TIME_WAIT.
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0) {
      ::close(listener_);
      throw std::runtime_error("test server: cannot listen on port " + std::to_string(port));
    }
    // With port 0 the system chooses during bind, so the real number has to be read back.
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started in the body, when all members are initialized; some that run uses are declared after
    // thread_.
    thread_ = std::thread([this] { run(); });
  }

  ~TestHttpServer() { stop(); }
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  uint16_t port() const { return port_; }
  // Base URL ending in "/".
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  void setHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
  }
  std::vector<ReceivedRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  size_t requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
  }

  // Stops listening and closes every held connection; clients then see refused connections.
  void stop() {
    // Only the first call does the work: a test may call stop before the destructor does, and a
    // second close could hit a descriptor number already reused.
    if (stopping_.exchange(true)) return;
    // Joined before the cleanup, since held_ has no lock and run uses listener_ until it returns.
    if (thread_.joinable()) thread_.join();
    for (int fd : held_) ::close(fd);
    held_.clear();
    ::close(listener_);
  }

 private:
  void run() {
    while (!stopping_) {
      pollfd waiting{listener_, POLLIN, 0};
      // The 10 ms limit brings the loop back to stopping_; a blocking accept would leave stop
      // waiting in join.
      if (::poll(&waiting, 1, 10) <= 0) continue;
      const int connection = ::accept(listener_, nullptr, nullptr);
      if (connection < 0) continue;
      serve(connection);
    }
  }

  // Reads what arrives next; false when the peer closes or sends nothing for 0.5 s.
  bool readMore(int fd, std::string& data) {
    pollfd readable{fd, POLLIN, 0};
    if (::poll(&readable, 1, 500) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    data.append(buffer, static_cast<size_t>(n));
    return true;
  }

  void serve(int fd) {
    std::string data;
    size_t headerEnd;
    // The head may come in pieces, so all data so far is searched, which also finds a blank line
    // split between two reads.
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
      if (!readMore(fd, data)) {
        ::close(fd);
        return;
      }
    }
    ReceivedRequest request;
    const std::string head = data.substr(0, headerEnd);
    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t space1 = requestLine.find(' ');
    const size_t space2 = requestLine.find(' ', space1 + 1);
    request.method = requestLine.substr(0, space1);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from 4,
    // "/a".
    request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    size_t position = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (position < head.size()) {
      size_t next = head.find("\r\n", position);
      // The last header has no line end, as head stops before the blank line; position then passes
      // the end and the loop finishes.
      if (next == std::string::npos) next = head.size();
      const std::string line = head.substr(position, next - position);
      const size_t colon = line.find(':');
      if (colon != std::string::npos) {
        size_t valueStart = colon + 1;
        while (valueStart < line.size() && line[valueStart] == ' ') ++valueStart;
        request.headers.emplace_back(line.substr(0, colon), line.substr(valueStart));
      }
      position = next + 2;
    }
    // The reads for the head may already have brought part of the body, or all of it.
    request.body = data.substr(headerEnd + 4);
    if (auto length = request.header("Content-Length")) {
      const size_t expected = std::stoul(*length);
      // With a length of 10 and 4 bytes already here, it reads on for 6 more; if the peer stalls,
      // the shorter body is still recorded and answered.
      while (request.body.size() < expected && readMore(fd, request.body)) {
      }
    } else if (request.header("Transfer-Encoding")) {
      // A chunked body is kept as sent, chunk sizes included, and read until the closing zero
      // chunk appears.
      while (request.body.find("0\r\n\r\n") == std::string::npos && readMore(fd, request.body)) {
      }
    }

    // Copied under the lock but called outside it, so a handler may itself call requests() or
    // setHandler() without deadlock. The request is recorded first, so tests can see it even when
    // the reply hangs.
    Handler handler;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
      handler = handler_;
    }
    const ServerReply reply = handler(request);
    switch (reply.kind) {
      case ServerReply::Kind::hang:
        // Returns without the shutdown and close below; the descriptor stays open until stop
        // closes it.
        held_.push_back(fd);
        return;
      case ServerReply::Kind::closeMidBody:
        // Promises 100 bytes and sends 10, so the close below leaves the client 90 short.
        write(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly ten b");
        break;
      case ServerReply::Kind::answer: {
        std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " Status\r\n";
        for (const auto& [name, value] : reply.headers) text += name + ": " + value + "\r\n";
        text += "Content-Type: text/plain; charset=utf-8\r\n";
        text += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
        text += reply.body;
        write(fd, text);
        break;
      }
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
  }

  static void write(int fd, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
      // MSG_NOSIGNAL turns a vanished client into an error return instead of a SIGPIPE that would
      // end the test process. send may take only part of the text, hence the loop.
      const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }

  Handler handler_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<ReceivedRequest> requests_;
  std::vector<int> held_;  // hanging connections, touched only by the server thread until stop
};

// Polls `poll` (a client or a World frame) with short real pauses until `done` or the deadline.
template <class Poll, class Done>
bool pumpUntil(Poll&& poll, Done&& done, double seconds = 5.0) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // Asked before the first poll, so a condition that already holds returns true without polling.
  // The deadline is checked only between polls, so one slow poll can overrun it.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    poll();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace engine::testing
