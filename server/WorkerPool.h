#pragma once
#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrune::server {

// The HTTP library's task queue, bounded. The library hands over one task per accepted connection
// and that task holds its thread while the connection idles in keep-alive, so the pool grows on
// demand up to maxWorkers threads (idle connections cannot starve new ones until that many are
// open). Beyond that at most maxQueued connections wait; any further connection is served at once
// on the accepting thread in overload mode, where every request is answered 503. That keeps the
// queue bounded and pushes back on the listen backlog instead of queueing without limit.
class WorkerPool : public httplib::TaskQueue {
 public:
  WorkerPool(std::size_t maxWorkers, std::size_t maxQueued);
  ~WorkerPool() override;

  void enqueue(std::function<void()> task) override;
  void shutdown() override;

  // True on a thread that is serving a connection in overload mode.
  static bool overloaded();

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
