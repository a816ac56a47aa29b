/*
 * Chooses the backend for a world and passes the world's pauses on to it. Creation falls through
 * from the mixer to the null backend, so the caller gets a working system either way.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioOutputPick.h"
#include "engine/core/World.h"
#include "engine/util/Log.h"

namespace engine {

// The clock lambda holds the world by reference and reads its time at each call.
AudioSystem::AudioSystem(World& world)
    : AudioSystem(world, std::make_unique<NullAudioBackend>([&world] { return world.time().time(); })) {}

AudioSystem::AudioSystem(World& world, std::unique_ptr<AudioBackend> backend)
    : System(world), backend_(std::move(backend)) {}

std::unique_ptr<AudioSystem> AudioSystem::create(World& world, bool headless) {
  return create(world, headless, probeAudioEnvironment());
}

std::unique_ptr<AudioSystem> AudioSystem::create(World& world, bool headless, const AudioEnvironment& environment) {
  if (headless) return std::make_unique<AudioSystem>(world);
  const AudioOutputPick pick = pickAudioOutput(environment);
  std::string why = pick.reason;
  if (pick.tryDevice) {
    Result<std::unique_ptr<AudioBackend>> mixer = openMixerBackend();
    if (mixer) return std::make_unique<AudioSystem>(world, std::move(mixer).value());
    // The mixer's own error replaces the reason, which is empty whenever a try was made.
    why = mixer.error();
  }
  why += ", sound is off";
  log::info("audio: " + why);
  return std::make_unique<AudioSystem>(world);
}

void AudioSystem::beginFrame() {
  // Only a change of the paused state reaches the backend, not every paused frame.
  if (world().paused() == held_) return;
  held_ = world().paused();
  backend_->holdPlaying(held_);
}

}  // namespace engine
