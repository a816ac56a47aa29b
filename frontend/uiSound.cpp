#include "frontend/uiSound.h"

namespace kestrune {

void playUiSound(std::string_view audioName) {
  // The named-sound hook plays nothing yet; the request is accepted and dropped.
  (void)audioName;
}

}  // namespace kestrune
