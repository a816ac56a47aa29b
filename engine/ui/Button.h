#pragma once
// A clickable element. Its Image (on the same entity) is what the pointer hits; click() runs the
// listeners in the order they were added.
#include <functional>
#include <vector>

#include "engine/core/Component.h"

namespace engine::ui {

class Button : public Component {
 public:
  bool interactable = true;
  bool pressed = false;  // the pointer went down on it and is still down (for visible feedback)

  void addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void removeAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }
  // Runs every listener, as a release of the pointer inside the button does.
  void click();

 private:
  std::vector<std::function<void()>> listeners_;
};

}  // namespace engine::ui
