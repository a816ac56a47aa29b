#pragma once
// Plays a clip at the entity. Set clip, volume and loop, then play(); stop() or disabling the
// component ends it. volume is read by play(); setVolume() also changes a sound already playing.
#include "engine/audio/AudioBackend.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSystem;

class AudioSource : public Component {
 public:
  AudioClipPtr clip;
  float volume = 1.0f;  // 0..1
  bool loop = false;
  bool playOnEnable = false;

  // Starts the clip from the beginning (restarts it when already playing).
  void play();
  void stop();
  bool isPlaying() const;
  void setVolume(float value);

  void onEnable() override;
  void onDisable() override { stop(); }

 private:
  AudioBackend* backend() const;
  AudioVoice voice_ = 0;
};

}  // namespace engine
