#pragma once
// Where sounds go: the SDL mixer on a real device, or the null backend that only keeps time.
// A voice is one playing sound; handles are never reused, so a stale one simply reads as stopped.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/AudioClip.h"
#include "engine/util/Result.h"

namespace engine {

using AudioVoice = std::uint64_t;  // 0: none

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual bool isNull() const = 0;
  virtual std::string name() const = 0;
  virtual AudioVoice play(const AudioClipPtr& clip, float volume, bool loop) = 0;
  virtual void stop(AudioVoice voice) = 0;
  virtual bool isPlaying(AudioVoice voice) const = 0;
  virtual void setVolume(AudioVoice voice, float volume) = 0;  // 0..1
  // Holds every sound playing now where it is, or lets them go on; sounds started while held
  // play as usual (the pause screen's own clicks). The null backend's clock is game time, which
  // stands still in a paused world anyway.
  virtual void holdPlaying(bool held) {}
};

// Plays nothing; a voice counts as playing for its clip's length of the given clock (game
// seconds in a World), or until stopped when looping. Headless runs keep the same timing as a
// real device, so game logic that waits for a sound to end behaves alike.
class NullAudioBackend final : public AudioBackend {
 public:
  explicit NullAudioBackend(std::function<double()> clock) : clock_(std::move(clock)) {}
  bool isNull() const override { return true; }
  std::string name() const override { return "null"; }
  AudioVoice play(const AudioClipPtr& clip, float volume, bool loop) override;
  void stop(AudioVoice voice) override { voices_.erase(voice); }
  bool isPlaying(AudioVoice voice) const override;
  void setVolume(AudioVoice, float) override {}

 private:
  struct Voice {
    double started;  // clock seconds
    double length;   // seconds
    bool loop;
  };
  std::function<double()> clock_;
  std::unordered_map<AudioVoice, Voice> voices_;
  AudioVoice next_ = 1;
};

// The SDL mixer on the default output device; fails with the reason when there is none.
Result<std::unique_ptr<AudioBackend>> openMixerBackend();

}  // namespace engine
