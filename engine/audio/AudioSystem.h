#pragma once
// Owns the audio backend of a World. Without a device (or headless) the null backend keeps each
// sound "playing" for its clip's length of game time.
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/core/System.h"

namespace engine {

class AudioSystem : public System {
 public:
  // Null backend on the World's game clock.
  explicit AudioSystem(World& world);
  AudioSystem(World& world, std::unique_ptr<AudioBackend> backend);

  // The mixer on the default device unless headless or there is none; then the null backend,
  // with the reason in `reason` (one line) for the second case.
  static std::unique_ptr<AudioSystem> create(World& world, bool headless, std::string* reason);

  AudioBackend& backend() { return *backend_; }

 private:
  std::unique_ptr<AudioBackend> backend_;
};

}  // namespace engine
