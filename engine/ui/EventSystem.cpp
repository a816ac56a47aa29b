#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/DesktopSticks.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectLayout.h"

namespace engine::ui {
namespace {

// Reverse draw order: children after their parent and later siblings after earlier ones are
// drawn on top, so they are tried first.
// False when a CanvasGroup on the entity takes it and its subtree out of hit-testing.
bool raycastsReach(const Entity& entity) {
  const CanvasGroup* group = entity.get<CanvasGroup>();
  return !(group && group->isActiveAndEnabled() && !group->blocksRaycasts);
}

Graphic* raycastTree(const Entity& entity, glm::vec2 position) {
  if (!entity.activeInHierarchy() || !raycastsReach(entity)) return nullptr;
  const auto& children = entity.children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (Graphic* hit = raycastTree(**it, position)) return hit;
  }
  // Only elements with a layout rectangle are drawn, so only they can be hit.
  const RectLayout* layout = entity.get<RectLayout>();
  if (!layout || !layout->worldRect().contains(position)) return nullptr;
  for (Graphic* graphic : entity.getAll<Graphic>()) {
    if (graphic->raycastTarget && graphic->isActiveAndEnabled()) return graphic;
  }
  return nullptr;
}

// False when a CanvasGroup on the entity or above it turns input off.
bool groupsInteractable(const Entity& entity) {
  for (const Entity* e = &entity; e; e = e->parent()) {
    if (const CanvasGroup* group = e->get<CanvasGroup>(); group && group->isActiveAndEnabled() && !group->interactable) {
      return false;
    }
  }
  return true;
}

template <class T>
T* liveOn(const Entity& entity) {
  T* component = entity.get<T>();
  return component && component->receivesCallbacks() ? component : nullptr;
}

// The pointer in the layout units of the canvas the entity is drawn on.
glm::vec2 onCanvasOf(const Entity& entity, glm::vec2 pointer) {
  for (const Entity* e = &entity; e; e = e->parent()) {
    if (const Canvas* canvas = e->get<Canvas>()) return canvas->fromPointer(pointer);
  }
  return pointer;
}

bool handlesPress(const Entity& entity) {
  return liveOn<Button>(entity) || liveOn<Joystick>(entity) || liveOn<InputField>(entity);
}

}  // namespace

EventSystem& EventSystem::of(World& world) { return world.ensureSystem<EventSystem>(); }

Graphic* EventSystem::raycast(glm::vec2 position) const {
  std::vector<Canvas*> canvases = world().findObjectsOfType<Canvas>();
  // World-space canvases (bars and names over robots) never take the pointer.
  std::erase_if(canvases, [](const Canvas* c) { return !c->isActiveAndEnabled() || c->worldSpace; });
  // The same order the renderer draws in; the last one drawn is on top.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (auto canvas = canvases.rbegin(); canvas != canvases.rend(); ++canvas) {
    if (!raycastsReach((*canvas)->entity())) continue;  // a group on the canvas itself
    // Each canvas is drawn at its own scale: test the point in that canvas's layout units.
    const glm::vec2 local = (*canvas)->fromPointer(position);
    const auto& children = (*canvas)->entity().children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      if (Graphic* hit = raycastTree(**it, local)) return hit;
    }
  }
  return nullptr;
}

Entity* EventSystem::pressTarget(glm::vec2 position) const {
  Graphic* hit = raycast(position);
  if (!hit) return nullptr;
  // A button's label or a joystick's handle passes the press on to the control it belongs to.
  for (Entity* e = &hit->entity(); e && !e->get<Canvas>(); e = e->parent()) {
    if (handlesPress(*e)) return e;
  }
  return nullptr;
}

void EventSystem::update() {
  const int64_t frame = world().time().tickCount();  // paused frames take input too
  if (frame == lastFrame_) return;
  lastFrame_ = frame;

  const Input& input = world().input();
  const glm::vec2 position = input.pointerPosition();
  // The pointer went up in a frame this system did not run in (nothing interactive was active):
  // drop the press without a click, as its release position is unknown.
  if (held_ && !input.pointerHeld() && !input.pointerReleased()) cancelPress();
  // Input folds a frame's events into flags; a release of an earlier press comes before any new
  // press in the same frame, and a press that is no longer held was released in it too.
  if (held_ && input.pointerReleased()) release(position);
  if (input.pointerPressed()) {
    press(position);
    if (!input.pointerHeld()) release(position);
  } else if (held_ && input.pointerHeld()) {
    drag(position);
  }
  feedDesktopSticks();
}

void EventSystem::press(glm::vec2 position) {
  held_ = true;
  Entity* target = pressTarget(position);
  const bool interactable = target && groupsInteractable(*target);
  InputField* field = interactable ? liveOn<InputField>(*target) : nullptr;
  // A press anywhere but on a field ends editing, also of a field focused from code.
  for (InputField* other : world().findObjectsOfType<InputField>()) {
    if (other != field && other->focused) other->blur();
  }
  if (!interactable) return;
  if (Button* button = liveOn<Button>(*target)) {
    if (button->interactable) {
      button->setPressed(true);
      pressedButton_ = button;
    }
  } else if (Joystick* joystick = liveOn<Joystick>(*target)) {
    joystick->pointerDown(onCanvasOf(joystick->entity(), position));
    dragged_ = joystick;
  } else if (field) {
    field->focus();
  }
}

void EventSystem::release(glm::vec2 position) {
  held_ = false;
  if (Button* button = pressedButton_.get()) {
    button->setPressed(false);
    // Only a release over the same button, still taking input, is a click.
    if (pressTarget(position) == &button->entity() && groupsInteractable(button->entity())) button->click();
  }
  pressedButton_.reset();
  if (Joystick* joystick = dragged_.get()) joystick->pointerUp();
  dragged_.reset();
}

void EventSystem::drag(glm::vec2 position) {
  // A drag keeps its joystick wherever the pointer goes, until it is released.
  Joystick* joystick = dragged_.get();
  if (joystick && joystick->receivesCallbacks()) {
    joystick->pointerDrag(onCanvasOf(joystick->entity(), position));
  } else {
    dragged_.reset();  // it was disabled, which already let go of it
  }
}

void EventSystem::cancelPress() {
  held_ = false;
  if (Button* button = pressedButton_.get()) button->setPressed(false);
  pressedButton_.reset();
  if (Joystick* joystick = dragged_.get()) joystick->pointerUp();
  dragged_.reset();
}

void EventSystem::feedDesktopSticks() {
  const Input& input = world().input();
  feedStick(kMoveJoystickTag, desktopMoveStick(input, moveKeys), moveJoystick_, moveValue_);
  feedStick(kAimJoystickTag, desktopAimStick(input), aimJoystick_, aimValue_);
}

void EventSystem::feedStick(const char* tag, glm::vec2 value, Ref<Joystick>& last, glm::vec2& lastValue) {
  const Entity* entity = world().findWithTag(tag);
  Joystick* joystick = entity ? entity->get<Joystick>() : nullptr;
  if (!joystick) {
    last.reset();
    return;
  }
  if (last.get() == joystick && value == lastValue) return;
  joystick->setExternal(value);
  last = joystick;
  lastValue = value;
}

}  // namespace engine::ui
