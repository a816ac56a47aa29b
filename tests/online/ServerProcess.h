/*
 * Spawns the server binary as a child, learns its address from its standard output and ends it
 * again. The constructor does all the starting: it puts the child's stdout on a pipe and reads
 * until a loopback URL appears or ten seconds pass. A start that failed shows as an empty url(),
 * so check that before using the address. The destructor goes through the same stop() that a
 * caller can use to get the exit status.
 */
#pragma once
// kestrune-server run as a process of its own, as an operator runs it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

extern char** environ;

namespace kestrune::onlinetest {

// kestrune-server started as a process of its own on a free loopback port; stopped with SIGTERM.
class ServerProcess {
 public:
  explicit ServerProcess(const std::filesystem::path& dir) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string db = (dir / "server.db").string();
    outbox_ = dir / "outbox";
    const std::string outbox = outbox_.string();
    const std::string secret = (dir / "server.secret").string();
    const char* argv[] = {KESTRUNE_SERVER_BINARY, "--listen", "127.0.0.1:0", "--database", db.c_str(),
                          "--outbox", outbox.c_str(), "--secret-file", secret.c_str(), nullptr};
    // A failed spawn is reported by the return value; -1 then makes the read loop and stop() skip
    // a child that does not exist.
    if (posix_spawn(&pid_, KESTRUNE_SERVER_BINARY, &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    // The start-up line names the address: "... listening on http://127.0.0.1:PORT/ ...".
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The closing slash matters: a port split between two reads cannot match until the rest of it
    // has arrived.
    const std::regex address("http://127\\.0\\.0\\.1:[0-9]+/");
    std::smatch found;
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
      char buffer[256];
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n > 0) text.append(buffer, size_t(n));
      if (std::regex_search(text, found, address)) {
        url_ = found.str();
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    close(out[0]);
  }
  ~ServerProcess() { stop(); }

  const std::string& url() const { return url_; }
  int port() const {
    const size_t colon = url_.rfind(':');
    return colon == std::string::npos ? 0 : std::atoi(url_.c_str() + colon + 1);
  }
  std::filesystem::path outbox() const { return outbox_; }
  // SIGTERM, then the exit status (0 for a graceful stop).
  int stop() {
    // After a first stop() the destructor lands here and sends no second signal.
    if (pid_ <= 0) return status_;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // A child killed by SIGTERM (15) itself gives 143.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
  }

 private:
  pid_t pid_ = -1;
  std::string url_;
  std::filesystem::path outbox_;
  int status_ = -1;
};

}  // namespace kestrune::onlinetest
