#include "content/SimulationWorkers.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <map>
#include <ostream>
#include <thread>
#include <vector>

#include <poll.h>
#include <sched.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrune::content {
namespace {

volatile std::sig_atomic_t gInterrupted = 0;

extern "C" void onInterrupt(int) { gInterrupted = 1; }

bool writeAll(int fd, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= size_t(n);
  }
  return true;
}

// False on the end of the stream or an error before `size` bytes arrived.
bool readAll(int fd, void* data, size_t size) {
  char* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= size_t(n);
  }
  return true;
}

struct Worker {
  pid_t pid = -1;
  int work = -1;     // parent writes match indices here
  int results = -1;  // the worker writes (index, length, line) here
  int match = -1;    // the match it plays now; -1 when idle
};

// The worker's side: play each index handed over until the pipe closes, answer with the line.
[[noreturn]] void serve(const SimulationOptions& options, int work, int results) {
  for (int32_t index = 0; readAll(work, &index, sizeof index);) {
    const std::string line = toJson(playMatch(options, index));
    const uint32_t length = uint32_t(line.size());
    if (!writeAll(results, &index, sizeof index) || !writeAll(results, &length, sizeof length) ||
        !writeAll(results, line.data(), line.size())) {
      ::_exit(1);
    }
  }
  ::_exit(0);  // no static destructors: they belong to the parent's copy of the process
}

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::string describeEnd(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return "it could not be waited for";
  if (WIFSIGNALED(status)) return "it was ended by signal " + std::to_string(WTERMSIG(status));
  return "it exited with code " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

}  // namespace

int availableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

WorkerRun runSimulationOnWorkers(const SimulationOptions& options, int jobs, std::ostream& out,
                                 const std::function<void(int done, int total)>& progress) {
  WorkerRun run;
  const int total = std::max(options.matches, 0);
  if (progress) progress(0, total);
  if (total == 0) return run;
  jobs = std::clamp(jobs, 1, total);

  // Ctrl-C reaches the whole process group: the workers ignore it and the parent ends them.
  // SIGINT stays blocked but inside ppoll, so it is never missed between a check and a wait.
  gInterrupted = 0;
  struct sigaction interrupt{};
  interrupt.sa_handler = onInterrupt;
  sigemptyset(&interrupt.sa_mask);
  struct sigaction previousInterrupt{};
  ::sigaction(SIGINT, &interrupt, &previousInterrupt);
  struct sigaction ignorePipe{};
  ignorePipe.sa_handler = SIG_IGN;
  sigemptyset(&ignorePipe.sa_mask);
  struct sigaction previousPipe{};
  ::sigaction(SIGPIPE, &ignorePipe, &previousPipe);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGINT);
  sigset_t original;
  ::sigprocmask(SIG_BLOCK, &blocked, &original);
  sigset_t waitMask = original;
  sigdelset(&waitMask, SIGINT);

  out.flush();  // a worker must not inherit unwritten output
  std::vector<Worker> workers;
  workers.reserve(size_t(jobs));
  for (int w = 0; w < jobs && run.error.empty(); ++w) {
    int work[2];
    int results[2];
    if (::pipe(work) != 0) {
      run.error = std::string("no pipe for a worker: ") + std::strerror(errno);
      break;
    }
    if (::pipe(results) != 0) {
      run.error = std::string("no pipe for a worker: ") + std::strerror(errno);
      ::close(work[0]);
      ::close(work[1]);
      break;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::signal(SIGINT, SIG_IGN);
      ::signal(SIGPIPE, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      // The ends of the other workers' pipes stay with the parent alone, so that each worker
      // sees its own work pipe close.
      for (Worker& other : workers) {
        closeFd(other.work);
        closeFd(other.results);
      }
      ::close(work[1]);
      ::close(results[0]);
      serve(options, work[0], results[1]);
    }
    ::close(work[0]);
    ::close(results[1]);
    if (pid < 0) {
      run.error = std::string("no worker process: ") + std::strerror(errno);
      ::close(work[1]);
      ::close(results[0]);
      break;
    }
    workers.push_back({pid, work[1], results[0], -1});
  }

  std::map<int, std::string> waiting;  // finished lines that wait for an earlier match
  int nextToHand = 0;
  int nextToWrite = 0;
  int done = 0;
  auto hand = [&](Worker& worker) {
    if (nextToHand >= total) {
      closeFd(worker.work);  // nothing left: the worker leaves its loop
      return;
    }
    const int32_t index = nextToHand++;
    worker.match = index;
    if (!writeAll(worker.work, &index, sizeof index)) {
      run.error = "match " + std::to_string(index) + " could not be handed to its worker";
    }
  };
  if (run.error.empty()) {
    for (Worker& worker : workers) hand(worker);
  }

  std::vector<pollfd> polled;
  std::vector<Worker*> polledWorkers;
  while (done < total && run.error.empty() && gInterrupted == 0) {
    polled.clear();
    polledWorkers.clear();
    for (Worker& worker : workers) {
      if (worker.match < 0) continue;
      polled.push_back({worker.results, POLLIN, 0});
      polledWorkers.push_back(&worker);
    }
    const int ready = ::ppoll(polled.data(), polled.size(), nullptr, &waitMask);
    if (ready < 0) {
      if (errno == EINTR) continue;
      run.error = std::string("waiting for the workers failed: ") + std::strerror(errno);
      break;
    }
    for (size_t i = 0; i < polled.size() && run.error.empty(); ++i) {
      if (polled[i].revents == 0) continue;
      Worker& worker = *polledWorkers[i];
      int32_t index = -1;
      uint32_t length = 0;
      std::string line;
      bool ok = readAll(worker.results, &index, sizeof index) && readAll(worker.results, &length, sizeof length);
      if (ok) {
        line.resize(length);
        ok = readAll(worker.results, line.data(), length);
      }
      if (!ok || index != worker.match) {
        closeFd(worker.results);
        closeFd(worker.work);
        run.error = "the worker playing match " + std::to_string(worker.match) + " stopped without its result (" +
                    describeEnd(worker.pid) + ")";
        worker.pid = -1;
        break;
      }
      worker.match = -1;
      waiting.emplace(index, std::move(line));
      ++done;
      for (auto it = waiting.find(nextToWrite); out && it != waiting.end(); it = waiting.find(nextToWrite)) {
        out << it->second << '\n';
        out.flush();  // a long series shows its matches as they finish
        if (!out) break;
        waiting.erase(it);
        ++nextToWrite;
        ++run.finished;
      }
      if (!out) {
        run.error = "the output could not be written";  // a closed pipe, a full disk: stop at once
        break;
      }
      if (progress) progress(done, total);
      hand(worker);
    }
  }

  run.interrupted = gInterrupted != 0;
  // Whatever finished out of order is written too, still in match order.
  for (auto& [index, line] : waiting) {
    if (!out) break;
    out << line << '\n';
    if (out) ++run.finished;
  }
  out.flush();
  for (Worker& worker : workers) {
    closeFd(worker.work);
    closeFd(worker.results);
    if (worker.pid < 0) continue;
    // A worker still in a match (interrupted or after another's failure) is ended; an idle one
    // has seen its work pipe close and leaves by itself.
    if (worker.match >= 0) ::kill(worker.pid, SIGTERM);
    int status = 0;
    while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ::sigprocmask(SIG_SETMASK, &original, nullptr);
  ::sigaction(SIGPIPE, &previousPipe, nullptr);
  ::sigaction(SIGINT, &previousInterrupt, nullptr);
  return run;
}

}  // namespace kestrune::content
