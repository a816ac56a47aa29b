#pragma once
// A clickable element. Its Image (on the same entity) is what the pointer hits; click() runs the
// listeners in the order they were added.
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

class Button : public Component {
 public:
  // The looks follow hover and focus on a paused screen too (a pause panel's buttons).
  Button() { runsWhilePaused = true; }

  bool interactable = true;
  bool pressed = false;  // the pointer went down on it and is still down (set through setPressed)
  // Multiplies the colour of the button's Image while pressed, so a touch shows at once.
  glm::vec4 pressedTint{0.78f, 0.78f, 0.78f, 1.0f};

  bool hovered = false;  // the pointer rests over it (set by the EventSystem)
  bool focused = false;  // it has the keyboard and gamepad focus (set by the EventSystem)
  bool preferFocus = false;  // the focus lands here first on its screen (its main action)
  // Optional looks of the states, usually children the builders add over the button's Image:
  // shown while hovered or focused, while focused, and while not interactable. Each is turned on
  // and off every frame; the Image's own colour is left to game code.
  Ref<Graphic> hoverLook;
  Ref<Graphic> focusLook;
  Ref<Graphic> disabledLook;
  void refreshLooks();

  // Sets pressed and shows it through the Image on this entity: its colour is multiplied by
  // pressedTint from the press to the release. A colour that game code set while the button was
  // held is kept on release rather than overwritten with the one from before the press.
  void setPressed(bool down);

  void addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  // Runs every listener, as a release of the pointer inside the button does.
  void click();

  // Runs the UI event path (see EventSystem) before other components' onFrame where it can.
  void onFrame() override;
  void onDisable() override {
    setPressed(false);
    hovered = focused = false;
  }

 private:
  std::vector<std::function<void()>> listeners_;
  bool tinted_ = false;
  glm::vec4 releasedColour_{1.0f};  // the Image's colour before the press
  glm::vec4 tintedColour_{1.0f};    // what the press set it to
};

}  // namespace engine::ui
