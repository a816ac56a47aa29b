#include "engine/ui/Button.h"

namespace engine::ui {

void Button::click() {
  if (!interactable || !receivesCallbacks()) return;
  // A listener may add or remove listeners, or destroy this button; run a snapshot.
  const auto listeners = listeners_;
  for (const auto& listener : listeners) listener();
}

}  // namespace engine::ui
