#include "engine/audio/ClipSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine::clipsynth {

namespace {
constexpr float twoPi = 6.28318530718f;

// A small deterministic noise source (xorshift), so clips sound the same on every run.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1) {}
  float next() {  // -1..1
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ & 0xFFFFFF) / static_cast<float>(0x7FFFFF) - 1.0f;
  }

 private:
  std::uint32_t state_;
};

// Renders seconds of sound from a function of time (seconds) returning -1..1.
AudioClipPtr render(const char* name, float seconds, const std::function<float(float)>& wave) {
  const int count = static_cast<int>(seconds * sampleRate);
  std::vector<std::int16_t> samples(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / sampleRate;
    // A 4 ms fade at both ends avoids clicks.
    const float edge = std::min({1.0f, t / 0.004f, (seconds - t) / 0.004f});
    const float v = std::clamp(wave(t) * edge, -1.0f, 1.0f);
    samples[static_cast<size_t>(i)] = static_cast<std::int16_t>(std::lround(v * 32000.0f));
  }
  return AudioClip::create(name, std::move(samples), sampleRate);
}

// One-pole low-pass filter state for noise.
struct LowPass {
  float value = 0.0f;
  float step(float input, float amount) {  // amount 0..1: share of the new input
    value += (input - value) * amount;
    return value;
  }
};

float note(float t, float frequency) { return std::sin(twoPi * frequency * t); }
}  // namespace

AudioClipPtr shot() {
  Noise noise(11);
  LowPass lp;
  return render("shot", 0.18f, [=](float t) mutable {
    const float env = std::exp(-t * 30.0f);
    const float tone = note(t, 180.0f * std::exp(-t * 8.0f));
    return (lp.step(noise.next(), 0.5f) * 0.8f + tone * 0.5f) * env;
  });
}

AudioClipPtr explosion() {
  Noise noise(23);
  LowPass lp, sub;
  return render("explosion", 0.9f, [=](float t) mutable {
    const float env = std::min(1.0f, t / 0.01f) * std::exp(-t * 4.0f);
    const float rumble = lp.step(noise.next(), 0.08f) * 3.0f;
    const float boom = sub.step(note(t, 55.0f * std::exp(-t * 2.0f)), 0.5f);
    return std::tanh((rumble + boom * 0.6f) * 1.5f) * env;
  });
}

AudioClipPtr pickUp() {
  return render("pickup", 0.22f, [](float t) {
    const float f = t < 0.09f ? 880.0f : 1320.0f;
    const float local = t < 0.09f ? t : t - 0.09f;
    return note(t, f) * std::exp(-local * 18.0f) * 0.7f;
  });
}

AudioClipPtr capture() {
  return render("capture", 0.45f, [](float t) {
    const float step = 0.15f;
    const int index = std::min(2, static_cast<int>(t / step));
    const float f = std::array<float, 3>{523.25f, 659.25f, 783.99f}[index];
    const float local = t - index * step;
    // A little square-ish colour from the third harmonic.
    return (note(t, f) + note(t, f * 3) * 0.2f) * std::exp(-local * 10.0f) * 0.6f;
  });
}

// The loops below repeat their pattern a whole number of times in one second, so the end joins
// the start without a click.
AudioClipPtr moveRobot() {
  Noise noise(37);
  LowPass lp;
  return render("move-robot", 1.0f, [=](float t) mutable {
    const float phase = std::fmod(t * 4.0f, 1.0f) / 4.0f;  // seconds since the last step
    const float thump = note(phase, 70.0f) * std::exp(-phase * 35.0f);
    const float scrape = lp.step(noise.next(), 0.2f) * std::exp(-phase * 60.0f);
    return thump * 0.8f + scrape * 0.4f;
  });
}

AudioClipPtr moveSpider() {
  Noise noise(41);
  return render("move-spider", 1.0f, [=](float t) mutable {
    const float phase = std::fmod(t * 14.0f, 1.0f) / 14.0f;
    return noise.next() * std::exp(-phase * 220.0f) * 0.6f + note(t, 14.0f * 30) * 0.03f;
  });
}

AudioClipPtr moveTrak() {
  Noise noise(53);
  LowPass lp;
  return render("move-trak", 1.0f, [=](float t) mutable {
    const float hum = note(t, 60.0f) * 0.5f + note(t, 120.0f) * 0.25f + note(t, 180.0f) * 0.1f;
    const float rattle = 0.6f + 0.4f * note(t, 12.0f);
    return (hum + lp.step(noise.next(), 0.3f) * 0.3f) * rattle * 0.6f;
  });
}

}  // namespace engine::clipsynth
