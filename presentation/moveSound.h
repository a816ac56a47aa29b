#pragma once
// The looping movement sound of a robot: a caller keeps it alive by calling playMoveSound every
// frame while the robot moves; it stops about 0.2 s after the last call. The clip follows the
// locomotion kind, but a change of kind takes effect only once the sound has stopped.
#include "engine/audio/AudioClip.h"
#include "engine/audio/fwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "presentation/MoveType.h"

namespace kestrune {

class moveSound : public engine::Component {
 public:
  static constexpr float kKeepAlive = 0.2f;  // seconds the sound lasts after the last call
  static constexpr float kRobotVolume = 0.3f;
  static constexpr float kSpiderVolume = 0.2f;
  static constexpr float kTrakVolume = 0.4f;

  engine::AudioClipPtr robot;
  engine::AudioClipPtr spider;
  engine::AudioClipPtr traks;
  engine::Ref<engine::AudioSource> source;
  static engine::Ref<moveSound> ins;  // the last one created

  void onCreate() override;
  void onFrame() override;
  void playMoveSound(MoveType movetype);

 private:
  float stoptime = kKeepAlive;  // seconds left before the sound stops
};

}  // namespace kestrune
