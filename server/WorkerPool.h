#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrune::server {

// The threads that run requests (storage and mail may block; the HTTP threads never do). The
// pool grows on demand up to maxWorkers threads; beyond that at most maxQueued tasks wait, and
// tryEnqueue refuses any further one, so the caller answers 503 instead of queueing without end.
class WorkerPool {
 public:
  WorkerPool(std::size_t maxWorkers, std::size_t maxQueued);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  [[nodiscard]] bool tryEnqueue(std::function<void()> task);
  // Runs what is queued, then ends every thread. Idempotent.
  void shutdown();

 private:
  void work();

  std::size_t maxWorkers_;
  std::size_t maxQueued_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> workers_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace kestrune::server
