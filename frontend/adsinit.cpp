/*
 * Hands the advertising service its game id on the first frame, unless it is unsupported or
 * already initialised.
 */
#include "frontend/adsinit.h"

#include "engine/system/Advertising.h"

namespace kestrune {

void adsinit::onFirstFrame() {
  auto& ads = engine::system::Advertising::of(world());
  if (ads.isSupported() && !ads.isInitialized()) ads.initialize(googleGameID, false);
}

}  // namespace kestrune
