#pragma once
// A scene object: name, tag, layer, active flag, transform, children and components.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EntityOwner.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Component;
class Scene;
class Template;
class World;

class Entity final : public Object {
 public:
  Entity(EntityOwner& owner, World* world, std::string name);
  ~Entity() override;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag);
  static constexpr std::string_view kUntagged = "Untagged";  // the tag of a new entity
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void setLayer(int layer);  // 0..31

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  Entity* parent() const { return parent_; }
  const std::vector<Entity*>& children() const { return children_; }
  Entity* child(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  // Reparents; keepWorld keeps the world position, rotation and scale (as far as scale allows).
  void setParent(Entity* parent, bool keepWorld = true);
  Entity& createChild(std::string name);
  // Moves on with every change of any entity's parent in the process, so a system can keep what
  // it derived from the tree's shape (such as depths) until this moves.
  static uint64_t parentingRevision() { return parentingRevision_.load(std::memory_order_relaxed); }
  Entity* findChild(std::string_view name) const;  // a direct child by name
  bool isDescendantOf(const Entity& ancestor) const;
  Entity& root();

  template <class T, class... Args>
  T& add(Args&&... args);
  template <class T>
  T* get() const;
  template <class T>
  std::vector<T*> getAll() const;
  // Self first, then descendants depth-first. Inactive descendants only with includeInactive.
  template <class T>
  T* getInChildren(bool includeInactive = false) const;
  template <class T>
  void getAllInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T>
  T* getInParent() const;  // self first, then ancestors
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  World* world() const { return world_; }          // null for a template prototype
  bool isPrototype() const { return world_ == nullptr; }
  Scene* scene() const { return scene_; }
  const Template* sourceTemplate() const { return template_; }  // the template it was spawned from
  bool destroyPending() const { return destroyPending_; }
  // Calls visit(component) for each component that may implement the callback (one of
  // Component::Callback's bits), in order, passing by those whose class is known to lack it;
  // components added meanwhile come last, as in an index loop. visit returns false to stop.
  template <class F>
  void forEachWanting(uint16_t callbackBit, F&& visit);

 private:
  friend class World;
  friend class Component;
  friend class Template;
  Component& attach(std::unique_ptr<Component> component);
  void refreshActive(bool parentActive);
  void adoptScene(Scene* scene);
  void summarizeCallbacks();

  EntityOwner& owner_;
  World* world_;
  Scene* scene_ = nullptr;
  const Template* template_ = nullptr;
  std::string name_;
  std::string tag_{kUntagged};
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool building_ = false;         // inside a spawn or scene build: no callbacks yet
  bool destroyPending_ = false;
  bool removed_ = false;          // callbacks done; deleted at the end of the frame
  uint64_t order_ = 0;            // creation order in its world: the key of the world's tag lists
  // What the components may implement, so that pair events and root motion pass by the many
  // that do not without touching each. Remade when the list or a component's lacking_ changes.
  static constexpr int kCallbackKinds = 10;  // the bits of Component::Callback
  static constexpr size_t kSummarizedComponents = 64;
  bool wantedStale_ = true;
  uint16_t wanted_ = 0;                         // callback bits some component may implement
  size_t summarized_ = 0;                       // components_.size() when summarised
  uint64_t wanting_[kCallbackKinds] = {};       // per callback, the first 64 indices that may
  Transform transform_;
  Entity* parent_ = nullptr;
  std::vector<Entity*> children_;
  static inline std::atomic<uint64_t> parentingRevision_{1};
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T, class... Args>
T& Entity::add(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "add<T>: T must derive from engine::Component");
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *component;
  attach(std::move(component));
  return ref;
}

template <class T>
T* Entity::get() const {
  for (const auto& component : components_) {
    if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
  }
  return nullptr;
}

template <class T>
std::vector<T*> Entity::getAll() const {
  std::vector<T*> result;
  for (const auto& component : components_) {
    if (auto* typed = dynamic_cast<T*>(component.get())) result.push_back(typed);
  }
  return result;
}

template <class T>
T* Entity::getInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_ && !isPrototype()) return nullptr;
  if (T* own = get<T>()) return own;
  for (Entity* child : children_) {
    if (T* found = child->getInChildren<T>(includeInactive)) return found;
  }
  return nullptr;
}

template <class T>
void Entity::getAllInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_ && !isPrototype()) return;
  for (const auto& component : components_) {
    if (auto* typed = dynamic_cast<T*>(component.get())) out.push_back(typed);
  }
  for (Entity* child : children_) child->getAllInChildren<T>(out, includeInactive);
}

template <class T>
T* Entity::getInParent() const {
  for (const Entity* e = this; e; e = e->parent_) {
    if (T* found = e->get<T>()) return found;
  }
  return nullptr;
}

}  // namespace engine

// Inline: every frame loop and every physics event asks this of each component it passes.
inline bool engine::Component::receivesCallbacks() const {
  return live_ && !destroyPending_ && !entity_->destroyPending();
}

// Inline: runs for both entities of every physics pair event.
template <class F>
void engine::Entity::forEachWanting(uint16_t callbackBit, F&& visit) {
  if (wantedStale_) summarizeCallbacks();
  if ((wanted_ & callbackBit) == 0) return;
  const auto callback = static_cast<Component::Callback>(callbackBit);
  // No component leaves the list during a pass, so the summarised indices stay valid; taken
  // now, as a visit may make a nested pass summarise again.
  const size_t summarized = std::min(summarized_, kSummarizedComponents);
  for (uint64_t mask = wanting_[std::countr_zero(callbackBit)]; mask != 0; mask &= mask - 1) {
    Component& component = *components_[static_cast<size_t>(std::countr_zero(mask))];
    if (!component.lacks(callback) && !visit(component)) return;
  }
  for (size_t i = summarized; i < components_.size(); ++i) {
    Component& component = *components_[i];
    if (!component.lacks(callback) && !visit(component)) return;
  }
}
