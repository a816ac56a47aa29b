#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   engine::Routine hideLater() {
//     co_await engine::seconds(2);     // game time
//     tutui->setActive(false);
//   }
//   ... startRoutine(hideLater());
//
// A routine runs synchronously until its first co_await, then resumes in the frame loop's
// routine phase (after onFrame) once its wait is over; end-of-frame waits resume after rendering.
// A routine stops (its frame is destroyed) when its owner is disabled, deactivated or destroyed,
// or through stopRoutine/stopAllRoutines. Write routines as member functions or free functions
// taking their arguments by value: a lambda's captures do not live in the coroutine frame.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace engine {

class World;

enum class WaitKind : uint8_t { none, gameTime, realTime, nextFrame, endOfFrame };

class Routine {
 public:
  struct promise_type {
    World* world = nullptr;       // set by Component::startRoutine before the first resume
    WaitKind wait = WaitKind::none;
    double until = 0;             // seconds on the clock that `wait` names
    int64_t frame = 0;            // frame in which the wait began

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // Frames come from recycled blocks: a pooled object that starts a routine each time it is
    // taken (a bullet's return timer, say) costs the heap nothing once it has run before.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  // Routine frames given back and kept for reuse (for tests).
  static std::size_t keptFrames();
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle handle) : handle_(handle) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;

  Handle release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

// Awaitables. Each records what the routine waits for in its promise.
struct Wait {
  WaitKind kind;
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) const noexcept;
  void await_resume() const noexcept {}
};

inline Wait seconds(double s) { return {WaitKind::gameTime, s}; }      // scaled game time
inline Wait realSeconds(double s) { return {WaitKind::realTime, s}; }  // real time, ignores time scale
inline Wait nextFrame() { return {WaitKind::nextFrame, 0}; }
inline Wait endOfFrame() { return {WaitKind::endOfFrame, 0}; }

// Identifies a started routine so it can be stopped; 0 is none.
using RoutineId = uint64_t;

}  // namespace engine
