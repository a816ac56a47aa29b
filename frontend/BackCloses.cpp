/*
 * Runs a shown panel's `close` on a back press, sharing the dialogs' frame marker so that one
 * press closes one thing.
 */
#include "frontend/BackCloses.h"

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "frontend/UIDialogBase.h"
#include "frontend/UIDialogMessage.h"

namespace kestrune {

bool BackCloses::anyShown(engine::World& world) {
  for (const BackCloses* panel : world.findObjectsOfType<BackCloses>()) {
    if (panel->receivesCallbacks()) return true;
  }
  return false;
}

void BackCloses::onFrame() {
  // A message box over the panel takes the press first.
  if (UIDialogMessage::InShowing || !world().input().backPressed() || !close) return;
  if (UIDialogBase::backKeyUsedFrame == world().time().frameCount()) return;
  // Marked before `close` runs, so another panel or later code checking this frame already finds
  // the press taken.
  UIDialogBase::backKeyUsedFrame = world().time().frameCount();
  close();
}

}  // namespace kestrune
