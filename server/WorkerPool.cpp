/*
 * Runs tasks on threads that are started only when no idle one is free. One mutex guards the
 * queue, the idle count and the stop flag, and tasks run outside it.
 */
#include "server/WorkerPool.h"

namespace kestrune::server {

WorkerPool::WorkerPool(std::size_t maxWorkers, std::size_t maxQueued)
    : maxWorkers_(maxWorkers == 0 ? 1 : maxWorkers), maxQueued_(maxQueued) {}

WorkerPool::~WorkerPool() { shutdown(); }

bool WorkerPool::tryEnqueue(std::function<void()> task) {
  std::unique_lock lock(mutex_);
  if (stopping_) return false;
  std::size_t waiting = queue_.size();
  // Each queued task already claims one idle thread, so only a surplus of idle threads can take
  // this one.
  if (waiting < idle_) {
    queue_.push_back(std::move(task));
    lock.unlock();
    wake_.notify_one();
    return true;
  }
  if (workers_.size() < maxWorkers_) {
    queue_.push_back(std::move(task));
    workers_.emplace_back([this] { work(); });
    return true;
  }
  // waiting is at least idle_ here, so the unsigned subtraction cannot wrap.
  if (waiting - idle_ < maxQueued_) {
    queue_.push_back(std::move(task));
    return true;
  }
  return false;
}

void WorkerPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ++idle_;
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      --idle_;
      if (queue_.empty()) return;  // stopping, and nothing left to run
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

void WorkerPool::shutdown() {
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    workers.swap(workers_);
  }
  wake_.notify_all();
  // Joined without the mutex, which the workers need to drain the queue.
  for (auto& worker : workers) worker.join();
}

}  // namespace kestrune::server
