#include "engine/core/Entity.h"
#include "engine/ui/Button.h"

#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"

namespace engine::ui {

void Button::click() {
  if (!interactable || !receivesCallbacks()) return;
  // A listener may add or remove listeners, or destroy this button; run a snapshot.
  const auto listeners = listeners_;
  for (const auto& listener : listeners) listener();
}

void Button::setPressed(bool down) {
  pressed = down;
  Image* image = get<Image>();
  if (down && !tinted_ && image) {
    releasedColour_ = image->color;
    image->color *= pressedTint;
    tintedColour_ = image->color;
    tinted_ = true;
  } else if (!down && tinted_) {
    if (image && image->color == tintedColour_) image->color = releasedColour_;
    tinted_ = false;
  }
}

void Button::refreshLooks() {
  auto show = [](Ref<Graphic>& look, bool on) {
    if (Graphic* g = look.get(); g && g->enabled() != on) g->setEnabled(on);
  };
  show(hoverLook, interactable && !pressed && (hovered || focused));  // a press shows by its tint
  show(focusLook, interactable && focused);
  show(disabledLook, !interactable);
}

void Button::onFrame() {
  EventSystem::of(world()).update();
  refreshLooks();
}

}  // namespace engine::ui
