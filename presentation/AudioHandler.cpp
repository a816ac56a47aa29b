/*
 * Routes named sound requests through the static ins to the handler created last, which only
 * records them: a running count and the latest name.
 */
#include "engine/audio/AudioSource.h"
#include "presentation/AudioHandler.h"
#include "engine/core/Entity.h"

namespace kestrune {

engine::Ref<AudioHandler> AudioHandler::ins;

void AudioHandler::onCreate() {
  ins = this;
  mysource = get<engine::AudioSource>();
}

void AudioHandler::request(std::string_view audioName) {
  if (AudioHandler* handler = ins.get()) handler->Play(std::string(audioName));
}

void AudioHandler::Play(const std::string& audioName) {
  ++heard_;
  lastHeard_ = audioName;
}

}  // namespace kestrune
