#pragma once
// Reference-counted start and stop of SDL's video and event subsystems, so a window, the event
// pump and the text rasteriser can come and go in any order (tests open several windows).
#include <string>

namespace engine {

class SdlVideo {
 public:
  SdlVideo() = default;
  ~SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
  bool acquire(std::string* error);
  bool acquired() const { return acquired_; }

 private:
  bool acquired_ = false;
};

}  // namespace engine
