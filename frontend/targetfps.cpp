#include "frontend/targetfps.h"

#include "engine/system/Application.h"

namespace kestrune {

void targetfps::onCreate() { engine::system::setTargetFrameRate(kFramesPerSecond); }

}  // namespace kestrune
