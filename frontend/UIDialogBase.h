#pragma once
// Base of every pop-up panel: the open and close animations, the modal bookkeeping and the back
// key. The component sits on the dialog's root object, a full-screen dimming layer (an Image the
// framework tints); the panel `Dialog` is a child with a CanvasGroup. The animations are tweens on
// real time, so dialogs keep working while a battle's time scale is 0.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

namespace kestrune {

class UIDialogBase : public engine::Component {
 public:
  UIDialogBase() = default;

  engine::Ref<engine::ui::Image> Dialog;  // the visible panel; its object carries a CanvasGroup
  bool SetModal = true;                   // showing sets UIDialogMessage::isModalShow, hiding clears it
  bool donthideme = false;                // the back key never closes this dialog
  bool dontdisable = false;               // hiding only fades; the object stays active (no back key either)

  // Opens with the pop-in animation; called again while open it replays the animation.
  void ShowProcess();
  // Closes with the fade-out animation (unless a message box forbids it, see UIDialogMessage).
  void _Hide();

  // The per-frame work of a dialog: the back-key check. Derived dialogs run it first.
  virtual void update();
  void onFrame() final { update(); }

  // Frame number in which the back key last closed a dialog (-1: never). One press does one
  // thing: the exit prompt does not also open in the frame a dialog was closed by it.
  static int64_t backKeyUsedFrame;

 private:
  // A shown dialog's dimming layer and panel take the pointer's presses away from what lies
  // behind; a hidden one, faded out but still active (dontdisable, or during the fade), must not.
  void takePresses(bool take);
};

}  // namespace kestrune
