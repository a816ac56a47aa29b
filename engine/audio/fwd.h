#pragma once
// Declarations of the sound components and clips, for headers that only hold pointers,
// references or Refs to them (see engine/core/fwd.h).

namespace engine {

class AudioClip;
class AudioSource;
class AudioSystem;

}  // namespace engine
