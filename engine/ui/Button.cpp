#include "engine/ui/Button.h"

#include "engine/ui/EventSystem.h"

namespace engine::ui {

void Button::click() {
  if (!interactable || !receivesCallbacks()) return;
  // A listener may add or remove listeners, or destroy this button; run a snapshot.
  const auto listeners = listeners_;
  for (const auto& listener : listeners) listener();
}

void Button::onFrame() { EventSystem::of(world()).update(); }

}  // namespace engine::ui
