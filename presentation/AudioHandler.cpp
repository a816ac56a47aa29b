#include "presentation/AudioHandler.h"
#include "engine/core/Entity.h"

namespace kestrune {

engine::Ref<AudioHandler> AudioHandler::ins;

void AudioHandler::onCreate() {
  ins = this;
  mysource = get<engine::AudioSource>();
}

void AudioHandler::Play(const std::string& audioName) { (void)audioName; }

}  // namespace kestrune
