#pragma once
// Owns the audio backend of a World. Without a device (or headless) the null backend keeps each
// sound "playing" for its clip's length of game time.
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioOutputPick.h"
#include "engine/core/System.h"

namespace engine {

class AudioSystem : public System {
 public:
  // Null backend on the World's game clock.
  explicit AudioSystem(World& world);
  AudioSystem(World& world, std::unique_ptr<AudioBackend> backend);

  // The mixer on the default device unless headless or there is none; then the null backend.
  // A game without sound still plays, whoever starts it, so this is where that is decided: where
  // a device was wanted but none is there, one log line says why. Without a sound server or card
  // the mixer is not even tried, so the sound libraries stay quiet.
  static std::unique_ptr<AudioSystem> create(World& world, bool headless);
  // The same for a given environment (tests).
  static std::unique_ptr<AudioSystem> create(World& world, bool headless, const AudioEnvironment& environment);

  AudioBackend& backend() { return *backend_; }

  // A paused world holds the sounds that were playing and lets them go on when it resumes.
  void beginFrame() override;
  bool runsWhilePaused() const override { return true; }

  // What every sound's volume is multiplied by: the player's volume settings, 0 when muted.
  float gain = 1.0f;

 private:
  std::unique_ptr<AudioBackend> backend_;
  bool held_ = false;
};

}  // namespace engine
