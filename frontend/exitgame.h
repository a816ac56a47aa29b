#pragma once
// The back-key exit prompt: with nothing else open, the back key asks whether to leave the game.
#include "engine/core/Component.h"

namespace kestrune {

class exitgame : public engine::Component {
 public:
  // The exit prompt's answer: 0 ("Yes") quits the application.
  void MessageBoxResult(int result);

  void onFrame() override;
};

}  // namespace kestrune
