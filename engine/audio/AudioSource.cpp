#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

namespace engine {

AudioBackend* AudioSource::backend() const {
  // A World without an AudioSystem gets the null one on first use, so sources behave the same
  // in every headless test.
  return &world().ensureSystem<AudioSystem>().backend();
}

void AudioSource::play() {
  if (!isActiveAndEnabled()) return;
  AudioBackend* out = backend();
  if (voice_) out->stop(voice_);
  voice_ = clip ? out->play(clip, volume * world().ensureSystem<AudioSystem>().gain, loop) : 0;
}

void AudioSource::stop() {
  if (!voice_) return;
  backend()->stop(voice_);
  voice_ = 0;
}

bool AudioSource::isPlaying() const { return voice_ && backend()->isPlaying(voice_); }

void AudioSource::setVolume(float value) {
  volume = value;
  if (voice_) backend()->setVolume(voice_, value * world().ensureSystem<AudioSystem>().gain);
}

void AudioSource::onEnable() {
  if (playOnEnable) play();
}

}  // namespace engine
