/*
 * Holds the out-of-line parts of routines: recycled storage for coroutine frames, process
 * termination on an escaped exception, and the record that each co_await leaves in the promise.
 */
#include "engine/core/Routine.h"

#include <exception>

#include "engine/core/BlockRecycler.h"
#include "engine/core/World.h"
#include "engine/util/Log.h"

namespace engine {

namespace {
constinit BlockRecycler gFrames;
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) { return gFrames.take(size); }
void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept { gFrames.give(frame, size); }
std::size_t Routine::keptFrames() { return gFrames.kept(); }

void Routine::promise_type::unhandled_exception() {
  // The game raises no errors of its own; an escaped exception is a programming error.
  try {
    // Rethrown only to recover the exception's type for the log; both handlers then fall through
    // to terminate.
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& error) {
    log::error(std::string("a routine threw: ") + error.what());
  } catch (...) {
    log::error("a routine threw an unknown exception");
  }
  std::terminate();
}

void Wait::await_suspend(Routine::Handle handle) const noexcept {
  Routine::promise_type& promise = handle.promise();
  promise.wait = kind;
  // Needs promise.world, so it must be set before the first resume.
  const Time& time = promise.world->time();
  promise.frame = time.frameCount();
  // Timed waits store an absolute deadline: 2 seconds awaited at time 10 gives 12. Other kinds
  // ignore seconds.
  switch (kind) {
    case WaitKind::gameTime:
      promise.until = time.time() + seconds;
      break;
    case WaitKind::realTime:
      promise.until = time.realTime() + seconds;
      break;
    default:
      promise.until = 0;
      break;
  }
}

}  // namespace engine
