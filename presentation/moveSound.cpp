/*
 * Each playMoveSound call refills a countdown that onFrame drains, and the source is stopped once
 * it is spent. Clip and volume are chosen only when a silent source starts.
 */
#include "presentation/moveSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

namespace kestrune {

engine::Ref<moveSound> moveSound::ins;

void moveSound::onCreate() { ins = this; }

void moveSound::playMoveSound(MoveType movetype) {
  stoptime = kKeepAlive;
  if (!source || source->isPlaying()) return;  // already playing: it just continues
  switch (movetype) {
    case MoveType::robot:
      source->clip = robot;
      source->volume = kRobotVolume;
      break;
    case MoveType::spider:
      source->clip = spider;
      source->volume = kSpiderVolume;
      break;
    case MoveType::trak:
      source->clip = traks;
      source->volume = kTrakVolume;
      break;
    default:
      break;  // an unknown kind keeps the source's clip and volume
  }
  source->play();
}

void moveSound::onFrame() {
  // Tested before the subtraction, so the stop comes one frame after the time runs out.
  if (stoptime <= 0 && source && source->isPlaying()) source->stop();
  stoptime -= world().time().delta();
}

}  // namespace kestrune
