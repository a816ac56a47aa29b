/*
 * Tracks voices without making sound, using only a start time and a length.
 */
#include "engine/audio/AudioBackend.h"

namespace engine {

AudioVoice NullAudioBackend::play(const AudioClipPtr& clip, float, bool loop) {
  if (!clip) return 0;
  const AudioVoice voice = next_++;
  voices_[voice] = {clock_(), clip->length(), loop};
  return voice;
}

bool NullAudioBackend::isPlaying(AudioVoice voice) const {
  const auto it = voices_.find(voice);
  if (it == voices_.end()) return false;
  // A 0.5 s clip started at 2.0 stops counting as playing at 2.5.
  return it->second.loop || clock_() - it->second.started < it->second.length;
}

}  // namespace engine
