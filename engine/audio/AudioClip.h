#pragma once
// A sound held in memory: mono 16-bit PCM at a given sample rate.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  AudioClip(std::string name, std::vector<std::int16_t> samples, int sampleRate);

  static std::shared_ptr<AudioClip> create(std::string name, std::vector<std::int16_t> samples,
                                           int sampleRate = 22050) {
    return std::make_shared<AudioClip>(std::move(name), std::move(samples), sampleRate);
  }

  const std::string& name() const { return name_; }
  const std::vector<std::int16_t>& samples() const { return samples_; }
  int sampleRate() const { return sampleRate_; }  // samples per second
  float length() const;                           // seconds
  std::uint64_t id() const { return id_; }

 private:
  std::string name_;
  std::vector<std::int16_t> samples_;
  int sampleRate_;
  std::uint64_t id_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
