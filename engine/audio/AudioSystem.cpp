#include "engine/audio/AudioSystem.h"

#include "engine/core/World.h"

namespace engine {

AudioSystem::AudioSystem(World& world)
    : AudioSystem(world, std::make_unique<NullAudioBackend>([&world] { return world.time().time(); })) {}

AudioSystem::AudioSystem(World& world, std::unique_ptr<AudioBackend> backend)
    : System(world), backend_(std::move(backend)) {}

std::unique_ptr<AudioSystem> AudioSystem::create(World& world, bool headless, std::string* reason) {
  if (!headless) {
    std::string error;
    if (auto mixer = openMixerBackend(&error)) {
      return std::make_unique<AudioSystem>(world, std::move(mixer));
    }
    if (reason) *reason = error + ", sound is off";
  }
  return std::make_unique<AudioSystem>(world);
}

}  // namespace engine
