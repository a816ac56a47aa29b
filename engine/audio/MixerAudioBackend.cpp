// The SDL mixer backend: clips are converted once to the device's format and cached as chunks;
// each voice is one mixer channel.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

namespace {

class MixerAudioBackend final : public AudioBackend {
 public:
  // Takes over an audio device that is already open; the destructor closes it and ends the SDL
  // audio subsystem.
  MixerAudioBackend(int frequency, Uint16 format, int channels)
      : frequency_(frequency), format_(format), channels_(channels) {
    Mix_AllocateChannels(channelCount);
    channelVoice_.assign(channelCount, 0);
  }
  // The order matters: channels stop before their chunks are freed, and the chunks go before the
  // mixer closes. The sample bytes belong to the entries and are released with the map afterwards.
  ~MixerAudioBackend() override {
    Mix_HaltChannel(-1);
    for (auto& [id, entry] : chunks_) Mix_FreeChunk(entry.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool isNull() const override { return false; }
  std::string name() const override {
    const char* driver = SDL_GetCurrentAudioDriver();
    return std::string("mixer (") + (driver ? driver : "?") + ")";
  }

  AudioVoice play(const AudioClipPtr& clip, float volume, bool loop) override {
    if (!clip || clip->samples().empty()) return 0;
    Mix_Chunk* chunk = chunkFor(clip);
    if (!chunk) return 0;
    // Channel -1 asks for the first free one, and a loop count of -1 repeats without end.
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= channelCount) return 0;  // every channel busy: dropped
    const AudioVoice voice = next_++;
    // Voice numbers count up and are not handed out again, so an old handle whose channel has been
    // taken over finds nothing and can't stop the newer sound.
    channelVoice_[static_cast<size_t>(channel)] = voice;
    // A channel keeps the volume of its previous sound, so it is set on each play.
    Mix_Volume(channel, toMixerVolume(volume));
    return voice;
  }

  void stop(AudioVoice voice) override {
    const int channel = channelOf(voice);
    if (channel >= 0) {
      Mix_HaltChannel(channel);
      channelVoice_[static_cast<size_t>(channel)] = 0;
    }
  }

  bool isPlaying(AudioVoice voice) const override {
    const int channel = channelOf(voice);
    // A sound that ran out leaves its voice in the table, so the mixer has to be asked too. A
    // paused channel still counts as playing.
    return channel >= 0 && Mix_Playing(channel);
  }

  void setVolume(AudioVoice voice, float volume) override {
    const int channel = channelOf(voice);
    if (channel >= 0) Mix_Volume(channel, toMixerVolume(volume));
  }

  void holdPlaying(bool held) override {
    if (held) {
      // This pauses the channels in use at this moment; a sound started later, during the hold, is
      // heard.
      Mix_Pause(-1);
    } else {
      Mix_Resume(-1);
    }
  }

 private:
  static constexpr int channelCount = 32;
  struct Entry {
    Mix_Chunk* chunk = nullptr;
    std::vector<Uint8> data;  // owned by us; the chunk points into it
    std::weak_ptr<const AudioClip> source;
  };

  static int toMixerVolume(float volume) {
    // Out-of-range volumes are clamped first; 0.5 becomes 64 of 128.
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  }

  int channelOf(AudioVoice voice) const {
    // Zero marks a channel without a voice, so searching for it would match an unused channel.
    if (voice == 0) return -1;
    const auto it = std::find(channelVoice_.begin(), channelVoice_.end(), voice);
    return it == channelVoice_.end() ? -1 : static_cast<int>(it - channelVoice_.begin());
  }

  Mix_Chunk* chunkFor(const AudioClipPtr& clip) {
    // Each clip is converted on its first play and found by its id after that. A failed conversion
    // is not stored, so the next play tries again.
    if (auto it = chunks_.find(clip->id()); it != chunks_.end()) return it->second.chunk;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, clip->sampleRate(), format_,
                          static_cast<Uint8>(channels_), frequency_) < 0) {
      return nullptr;
    }
    Entry entry;
    const int bytes = static_cast<int>(clip->samples().size() * sizeof(std::int16_t));
    // SDL converts in place, so the buffer needs room for the largest intermediate size. For
    // example, 2000 bytes of 22050 Hz mono grow to about 8000 as 44100 Hz stereo.
    entry.data.resize(static_cast<size_t>(bytes) * std::max(cvt.len_mult, 1));
    std::memcpy(entry.data.data(), clip->samples().data(), static_cast<size_t>(bytes));
    cvt.len = bytes;
    cvt.buf = entry.data.data();
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return nullptr;
    entry.data.resize(static_cast<size_t>(cvt.needed ? cvt.len_cvt : bytes));
    // The chunk refers to these bytes without copying them, so the vector must not be resized from
    // here on.
    entry.chunk = Mix_QuickLoad_RAW(entry.data.data(), static_cast<Uint32>(entry.data.size()));
    entry.source = clip;
    if (!entry.chunk) return nullptr;
    // Moving the entry hands over the vector's buffer without relocating it, which keeps the
    // chunk's pointer valid.
    return (chunks_[clip->id()] = std::move(entry)).chunk;
  }

  int frequency_;
  Uint16 format_;
  int channels_;
  std::vector<AudioVoice> channelVoice_;
  std::unordered_map<std::uint64_t, Entry> chunks_;
  AudioVoice next_ = 1;
};

}  // namespace

Result<std::unique_ptr<AudioBackend>> openMixerBackend() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(std::string("no audio device: ") + SDL_GetError());
  // 44.1 kHz stereo with a 1024-frame buffer: about 23 ms of latency.
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    // The message is copied before the subsystem shuts down, since that may change the stored
    // error.
    std::string why = std::string("no audio device: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(std::move(why));
  }
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  // The device may have settled on another format than the one asked for, and clips must be
  // converted to the actual one.
  Mix_QuerySpec(&frequency, &format, &channels);
  return std::unique_ptr<AudioBackend>(std::make_unique<MixerAudioBackend>(frequency, format, channels));
}

}  // namespace engine
