#pragma once
// The game's hook for named one-shot sounds ("land", "changebot", "item", "button"). It plays
// nothing: no clip is tied to those names, and the source and clips are only held for it.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kestrune {

class AudioHandler : public engine::Component {
 public:
  static engine::Ref<AudioHandler> ins;  // the last one created
  std::vector<engine::AudioClipPtr> audios;  // read by no operation

  void onCreate() override;
  void Play(const std::string& audioName);

 private:
  engine::Ref<engine::AudioSource> mysource;
};

}  // namespace kestrune
