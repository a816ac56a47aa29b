#include "engine/platform/VirtualDisplay.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace engine {

namespace {
bool executableOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}
pid_t lockOwner(const std::string& lock) {
  std::ifstream in(lock);
  long owner = -1;
  if (!(in >> owner)) return -1;
  return static_cast<pid_t>(owner);
}
// A display number is taken while its lock names a live process. A lock left by a server that was
// killed is stale: Xvfb removes it itself, so the number can be tried.
bool displayTaken(const std::string& lock, const std::string& socket) {
  if (!std::filesystem::exists(lock)) return std::filesystem::exists(socket);
  const pid_t owner = lockOwner(lock);
  return owner <= 0 || kill(owner, 0) == 0 || errno == EPERM;
}
}  // namespace

VirtualDisplay::VirtualDisplay(int width, int height, int first, int last) {
  if (!executableOnPath("Xvfb")) {
    error_ = "Xvfb is not installed";
    return;
  }
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  for (int number = first; number <= last; ++number) {
    const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    if (displayTaken(lock, socket)) continue;
    const std::string display = ":" + std::to_string(number);
    const pid_t pid = fork();
    if (pid < 0) {
      error_ = "cannot start Xvfb: fork failed";
      return;
    }
    if (pid == 0) {
      // Child: quiet, in its own process group so a test's signals do not reach it first.
      setpgid(0, 0);
      const int devnull = open("/dev/null", O_RDWR);
      if (devnull >= 0) {
        dup2(devnull, STDIN_FILENO);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
      }
      execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Wait up to 5 s for the socket; a server that exits meanwhile lost a race for the number.
    bool exited = false;
    for (int i = 0; i < 250; ++i) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        exited = true;
        break;
      }
      // Several test processes may race for one number: the server is ours only when the lock
      // file names our child (the X server writes its pid there).
      if (std::filesystem::exists(socket) && lockOwner(lock) == pid) {
        pid_ = pid;
        name_ = display;
        const char* old = std::getenv("DISPLAY");
        hadDisplay_ = old != nullptr;
        if (old) previousDisplay_ = old;
        setenv("DISPLAY", display.c_str(), 1);
        // The socket appears slightly before the server accepts; give it a moment.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (exited) {
      error_ = "Xvfb exited at once on " + display;
    } else {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      error_ = "Xvfb did not start on " + display + " within 5 s";
      return;
    }
  }
  if (error_.empty()) error_ = "no free display number between :" + std::to_string(first) +
                               " and :" + std::to_string(last);
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  if (hadDisplay_) {
    setenv("DISPLAY", previousDisplay_.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

}  // namespace engine
