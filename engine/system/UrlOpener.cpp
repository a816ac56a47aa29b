/*
 * Opens links by starting a helper program, and asks another helper whether a scheme has a
 * handler. openURL() builds the arguments and passes them to the replaced launcher or to
 * spawnDetached(), which does not wait for the child. canOpenScheme() does wait, reading the
 * helper's output through outputOf() up to a time limit. One mutex guards both replaceable hooks
 * and the list of running children.
 */
#include "engine/system/UrlOpener.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>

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

SchemeQuery& customSchemeQuery() {
  static SchemeQuery query;
  return query;
}

constexpr int kSchemeQueryMilliseconds = 2000;

// Runs argv with its standard output in a pipe and returns what it printed, or nothing when it
// could not start, failed or took longer than the limit (it is killed then).
std::optional<std::string> outputOf(const std::vector<std::string>& argv, int limitMilliseconds) {
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, the pipe's write end becomes standard output, so what the program prints arrives
  // at out[0].
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its own write end, or read would never report end of file after the child
  // exits.
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return std::nullopt;
  }
  std::string text;
  // The deadline is fixed once on the steady clock, so output arriving in small pieces does not
  // extend the limit.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMilliseconds);
  bool finished = false;
  while (!finished) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{out[0], POLLIN, 0};
    // A timeout or an interrupted poll goes back to the top, where the remaining time decides
    // whether to go on.
    if (poll(&p, 1, int(left.count())) <= 0) continue;
    char buffer[256];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n > 0) text.append(buffer, size_t(n));
    else if (n == 0 || errno != EINTR) finished = true;
  }
  close(out[0]);
  // Killed before the wait below, which would otherwise block on a program that is still running.
  // The wait then reaps it, so no zombie remains.
  if (!finished) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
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
    // WNOHANG returns 0 for a child that is still running, which keeps it in the list for the next
    // call.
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
  // Held through the spawn because the list of children is shared. The mutex is not recursive, so
  // callers must not hold it already.
  std::lock_guard lock(launcherMutex());
  reapFinishedChildren();
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // posix_spawnp wants mutable char pointers ending in a null. They point into argv's strings,
  // which outlive the call.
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

void setSchemeQuery(SchemeQuery query) {
  std::lock_guard lock(launcherMutex());
  customSchemeQuery() = std::move(query);
}

bool canOpenScheme(std::string_view scheme) {
  SchemeQuery query;
  bool launcherReplaced = false;
  {
    std::lock_guard lock(launcherMutex());
    // The hooks are copied under the lock and called after it is released, so a hook may itself
    // call setLauncher or setSchemeQuery without deadlocking.
    query = customSchemeQuery();
    launcherReplaced = static_cast<bool>(customLauncher());
  }
  // A replaced query takes precedence over a replaced launcher, and both skip the check of the
  // scheme's characters.
  if (query) return query(scheme);
  if (launcherReplaced) return true;
  // Only letters, digits, "+", "-" and "." make a scheme; nothing else reaches the program.
  if (scheme.empty() || !std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '+' || c == '-' || c == '.';
      })) {
    return false;
  }
  const std::optional<std::string> handler =
      outputOf({"xdg-mime", "query", "default", "x-scheme-handler/" + std::string(scheme)}, kSchemeQueryMilliseconds);
  // Output of nothing but whitespace counts as no handler, as does a query that failed or ran out
  // of time.
  return handler && handler->find_first_not_of(" \t\r\n") != std::string::npos;
}

Result<void> openURL(std::string_view url) {
  if (url.empty()) return fail("empty link, nothing opened");
  // xdg-open would take it as one of its options rather than as a link.
  if (url.front() == '-') return fail("refusing a link that starts with '-': " + std::string(url));
  Launcher launcher;
  {
    std::lock_guard lock(launcherMutex());
    launcher = customLauncher();
  }
  const std::vector<std::string> argv = openUrlArguments(url);
  // The lock is already released here, since spawnDetached takes the same mutex.
  const bool started = launcher ? launcher(argv) : spawnDetached(argv);
  if (!started) return fail("could not open " + std::string(url) + " (is xdg-open installed?)");
  return {};
}

}  // namespace engine::system
