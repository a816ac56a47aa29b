#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <vector>

#include "engine/core/Entity.h"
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

const Input& EventSystem::input() const { return world().input(); }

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
  hover(position);
  navigate();
  feedDesktopSticks();
}

void EventSystem::hover(glm::vec2 position) {
  // A pointer that rests over a button without a press: a mouse. A finger's tap leaves no hover
  // behind, and a press shows by its own tint. Tested only when the pointer moved, so a battle
  // pays nothing for it.
  const Input& in = input();
  const bool moved = position != lastPointer_;
  lastPointer_ = position;
  Button* button = nullptr;
  if (in.pointerHeld() || in.pointerPressed()) {
    button = nullptr;
  } else if (moved) {
    Entity* target = pressTarget(position);
    button = target ? liveOn<Button>(*target) : nullptr;
  } else {
    button = hovered_.get();
  }
  if (button == hovered_.get()) return;
  if (Button* old = hovered_.get()) old->hovered = false;
  hovered_ = button;
  if (button) button->hovered = true;
}

std::vector<Button*> EventSystem::focusCandidates() const {
  std::vector<Canvas*> canvases = world().findObjectsOfType<Canvas>();
  std::erase_if(canvases, [](const Canvas* c) { return !c->isActiveAndEnabled() || c->worldSpace; });
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder > b->sortingOrder; });
  std::vector<Button*> buttons = world().findObjectsOfType<Button>();
  for (const Canvas* canvas : canvases) {
    const Rect screen = canvas->visibleRect();
    std::vector<Button*> found;
    bool holdsMoveStick = false;
    for (Button* button : buttons) {
      const Entity& e = button->entity();
      const Canvas* own = nullptr;
      bool reached = true;
      for (const Entity* at = &e; at && !own; at = at->parent()) {
        reached = reached && raycastsReach(*at);
        own = at->get<Canvas>();
      }
      if (own != canvas || !reached || !button->receivesCallbacks() || !button->interactable) continue;
      if (!groupsInteractable(e)) continue;
      const RectLayout* layout = e.get<RectLayout>();
      if (!layout) continue;
      const Rect r = layout->worldRect();
      if (r.size().x <= 0.0f || r.size().y <= 0.0f || r.max.x <= screen.min.x || r.min.x >= screen.max.x ||
          r.max.y <= screen.min.y || r.min.y >= screen.max.y) {
        continue;  // held out of view until it is shown
      }
      found.push_back(button);
    }
    if (found.empty()) continue;
    for (const Entity* tagged : world().findAllWithTag(kMoveJoystickTag)) {
      for (const Entity* at = tagged; at; at = at->parent()) holdsMoveStick = holdsMoveStick || at == &canvas->entity();
    }
    if (holdsMoveStick) return {};
    // Reading order: rows from the top, left to right within a row.
    std::stable_sort(found.begin(), found.end(), [](const Button* a, const Button* b) {
      const Rect ra = a->get<RectLayout>()->worldRect(), rb = b->get<RectLayout>()->worldRect();
      const float ta = ra.max.y, tb = rb.max.y;
      if (std::abs(ta - tb) > 8.0f) return ta > tb;
      return ra.min.x < rb.min.x;
    });
    return found;
  }
  return {};
}

Button* EventSystem::firstFocus(const std::vector<Button*>& candidates) {
  for (Button* b : candidates) {
    if (b->preferFocus) return b;
  }
  return candidates.empty() ? nullptr : candidates.front();
}

void EventSystem::setFocus(Button* button) {
  if (Button* old = focused_.get()) old->focused = false;
  focused_ = button;
  if (button) button->focused = true;
}

void EventSystem::moveFocus(glm::vec2 direction) {
  const std::vector<Button*> candidates = focusCandidates();
  if (candidates.empty()) {
    setFocus(nullptr);
    return;
  }
  Button* current = focused_.get();
  const auto at = std::find(candidates.begin(), candidates.end(), current);
  if (at == candidates.end()) {
    setFocus(firstFocus(candidates));  // the first key shows where the focus is
    return;
  }
  if (direction == glm::vec2(0.0f)) {
    setFocus(std::next(at) == candidates.end() ? candidates.front() : *std::next(at));
    return;
  }
  const glm::vec2 from = current->get<RectLayout>()->worldRect().center();
  Button* best = nullptr;
  float bestScore = 0.0f;
  for (Button* other : candidates) {
    if (other == current) continue;
    const glm::vec2 delta = other->get<RectLayout>()->worldRect().center() - from;
    const float along = glm::dot(delta, direction);
    if (along <= 1.0f) continue;
    // Straight ahead wins over nearer but far to the side.
    const float across = std::abs(delta.x * direction.y - delta.y * direction.x);
    const float score = along + 2.0f * across;
    if (!best || score < bestScore) {
      best = other;
      bestScore = score;
    }
  }
  if (best) setFocus(best);
}

bool EventSystem::typing() const {
  for (const InputField* field : world().findObjectsOfType<InputField>()) {
    if (field->focused) return true;
  }
  return false;
}

void EventSystem::navigate() {
  const Input& in = input();
  if (Button* held = keyPressed_.get()) held->setPressed(false);
  keyPressed_.reset();
  glm::vec2 step{0.0f};
  bool moved = false;
  auto key = [&](Key k, glm::vec2 direction) {
    if (in.keyPressed(k)) {
      step = direction;
      moved = true;
    }
  };
  key(Key::tab, {0.0f, 0.0f});
  key(Key::left, {-1.0f, 0.0f});
  key(Key::right, {1.0f, 0.0f});
  key(Key::up, {0.0f, 1.0f});
  key(Key::down, {0.0f, -1.0f});
  // The stick steps once each time it is pushed out past the threshold.
  const glm::vec2 stick = in.stick(0);
  const bool out = glm::length(stick) > 0.6f;
  if (out && !stickOut_) {
    step = std::abs(stick.x) > std::abs(stick.y) ? glm::vec2(stick.x > 0 ? 1.0f : -1.0f, 0.0f)
                                                 : glm::vec2(0.0f, stick.y > 0 ? 1.0f : -1.0f);
    moved = true;
  }
  stickOut_ = out;
  // Alt+Enter belongs to the window (full screen), not to the focused button.
  const bool press = (in.keyPressed(Key::enter) && !in.keyHeld(Key::alt)) || in.keyPressed(Key::space);
  if ((moved || press) && typing()) return;  // a field being typed in keeps the keys
  if (!moved && !press) {
    // Once the keys are in use, a focus on a screen that is covered or gone (a dialog opened or
    // closed) moves to the new screen's first button as soon as it shows one.
    if (keyFocus_) {
      const std::vector<Button*> candidates = focusCandidates();
      if (std::find(candidates.begin(), candidates.end(), focused_.get()) == candidates.end()) {
        setFocus(firstFocus(candidates));
      }
    }
    return;
  }
  const std::vector<Button*> candidates = focusCandidates();
  keyFocus_ = !candidates.empty();  // a battle's arrows drive the robot, not a focus
  Button* current = focused_.get();
  const bool valid = current && std::find(candidates.begin(), candidates.end(), current) != candidates.end();
  if (moved) {
    moveFocus(step);
    return;
  }
  if (!valid) {
    // A screen's main action (a dialog's OK, the menu's PLAY) is pressed by the first Enter, as
    // a panel that came up by itself expects; on a screen without one it first shows the focus.
    current = firstFocus(candidates);
    setFocus(current);
    if (!current || !current->preferFocus) return;
  }
  current->setPressed(true);
  keyPressed_ = current;
  current->click();
}

void EventSystem::press(glm::vec2 position) {
  held_ = true;
  keyFocus_ = false;  // the pointer is in use: the focus ring goes until the next key
  setFocus(nullptr);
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
