#pragma once
// The back-key exit prompt: with nothing else open (no dialog, no message box, no panel that the
// back key closes), the back key asks whether to leave the game.
#include "engine/core/Component.h"

namespace kestrune {

class exitgame : public engine::Component {
 public:
  // The exit prompt's answer: 0 ("Yes") quits the application.
  void MessageBoxResult(int result);

  void onFrame() override;
};

}  // namespace kestrune
