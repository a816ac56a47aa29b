#include "frontend/exitgame.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/system/Application.h"
#include "frontend/BackCloses.h"
#include "frontend/UIDialogMessage.h"
#include "frontend/closeOnBack.h"
#include "presentation/AudioHandler.h"

namespace kestrune {

void exitgame::onFrame() {
  if (UIDialogMessage::dontHide || UIDialogMessage::InShowing || UIDialogMessage::isModalShow) return;
  if (!world().input().backPressed() || BackCloses::anyShown(world())) return;  // a panel closes first
  if (UIDialogBase::backKeyUsedFrame == world().time().frameCount()) return;  // the press closed a dialog
  if (closeOnBack::anyOpen(world())) return;  // the press closes the topmost panel instead
  const engine::Ref<exitgame> self(this);
  UIDialogMessage::Show("Do you want to exit the game?", "Yes,No", "Exit", std::nullopt, [self](int result) {
    if (exitgame* prompt = self.get()) prompt->MessageBoxResult(result);
  });
  UIDialogMessage::FocusAnswer(1);  // a stray Enter keeps the game: "No"
}

void exitgame::MessageBoxResult(int result) {
  AudioHandler::request("button");
  if (result == 0) engine::system::requestQuit();
}

}  // namespace kestrune
