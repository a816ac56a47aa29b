#pragma once
// A private X server without a screen (Xvfb), for render tests and benchmarks on machines with
// no display. Picks a free display number, waits until the server accepts connections and
// points DISPLAY at it for this process; stops the server and restores DISPLAY when destroyed.
#include <string>

#include <sys/types.h>

namespace engine {

class VirtualDisplay {
 public:
  // Tries display numbers first..last; width x height pixels at 24 bits.
  VirtualDisplay(int width = 1280, int height = 720, int first = 90, int last = 120);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool running() const { return pid_ > 0; }
  // Why the server could not be started (empty when running).
  const std::string& error() const { return error_; }
  // ":N" while running.
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
  std::string error_;
  std::string previousDisplay_;
  bool hadDisplay_ = false;
};

}  // namespace engine
