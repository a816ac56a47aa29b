#include "engine/system/UrlOpener.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "engine/util/Log.h"

extern char** environ;

namespace engine::system {
namespace {

std::mutex& launcherMutex() {
  static std::mutex mutex;
  return mutex;
}

Launcher& customLauncher() {
  static Launcher launcher;
  return launcher;
}

// Children started by spawnDetached that have not been reaped yet.
std::vector<pid_t>& children() {
  static std::vector<pid_t> pids;
  return pids;
}

void reapFinishedChildren() {
  auto& pids = children();
  std::erase_if(pids, [](pid_t pid) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    return done == pid || done < 0;  // exited, or no longer our child
  });
}

}  // namespace

std::vector<std::string> openUrlArguments(std::string_view url) { return {"xdg-open", std::string(url)}; }

bool spawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv.front().empty()) {
    log::warn("spawn: no program given");
    return false;
  }
  std::lock_guard lock(launcherMutex());
  reapFinishedChildren();
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) {
    log::warn("cannot start " + argv.front() + ": " + std::strerror(rc));
    return false;
  }
  children().push_back(pid);
  return true;
}

void setLauncher(Launcher launcher) {
  std::lock_guard lock(launcherMutex());
  customLauncher() = std::move(launcher);
}

bool openURL(std::string_view url) {
  if (url.empty()) {
    log::warn("open url: empty link, nothing opened");
    return false;
  }
  if (url.front() == '-') {
    // xdg-open would take it as one of its options rather than as a link.
    log::warn("open url: refusing a link that starts with '-': " + std::string(url));
    return false;
  }
  Launcher launcher;
  {
    std::lock_guard lock(launcherMutex());
    launcher = customLauncher();
  }
  const std::vector<std::string> argv = openUrlArguments(url);
  const bool started = launcher ? launcher(argv) : spawnDetached(argv);
  if (!started) log::warn("open url: could not open " + std::string(url) + " (is xdg-open installed?)");
  return started;
}

}  // namespace engine::system
