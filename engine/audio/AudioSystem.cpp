#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioOutputPick.h"
#include "engine/core/World.h"
#include "engine/util/Log.h"

namespace engine {

AudioSystem::AudioSystem(World& world)
    : AudioSystem(world, std::make_unique<NullAudioBackend>([&world] { return world.time().time(); })) {}

AudioSystem::AudioSystem(World& world, std::unique_ptr<AudioBackend> backend)
    : System(world), backend_(std::move(backend)) {}

std::unique_ptr<AudioSystem> AudioSystem::create(World& world, bool headless, std::string* reason) {
  return create(world, headless, probeAudioEnvironment(), reason);
}

std::unique_ptr<AudioSystem> AudioSystem::create(World& world, bool headless, const AudioEnvironment& environment,
                                                 std::string* reason) {
  if (headless) return std::make_unique<AudioSystem>(world);
  const AudioOutputPick pick = pickAudioOutput(environment);
  std::string why = pick.reason;
  if (pick.tryDevice) {
    if (auto mixer = openMixerBackend(&why)) {
      return std::make_unique<AudioSystem>(world, std::move(mixer));
    }
  }
  why += ", sound is off";
  log::info("audio: " + why);
  if (reason) *reason = why;
  return std::make_unique<AudioSystem>(world);
}

void AudioSystem::beginFrame() {
  if (world().paused() == held_) return;
  held_ = world().paused();
  backend_->holdPlaying(held_);
}

}  // namespace engine
