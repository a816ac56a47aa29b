#pragma once
// The game's hook for named one-shot sounds ("land", "changebot", "item", "button"): every named
// sound request of the battle and the front end goes through request() to the scene's handler.
// Play itself plays nothing: no clip is tied to those names, and the source and clips are only
// held for it; it counts what reached it.
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/fwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kestrune {

class AudioHandler : public engine::Component {
 public:
  static engine::Ref<AudioHandler> ins;  // the last one created
  std::vector<engine::AudioClipPtr> audios;  // read by no operation

  // Hands a named sound to the scene's handler; ignored while the scene has none.
  static void request(std::string_view audioName);

  void onCreate() override;
  void Play(const std::string& audioName);

  // What has reached Play: how many requests, and the last name.
  int heard() const { return heard_; }
  const std::string& lastHeard() const { return lastHeard_; }

 private:
  engine::Ref<engine::AudioSource> mysource;
  int heard_ = 0;
  std::string lastHeard_;
};

}  // namespace kestrune
