/*
 * Keeps an entity's place in the tree in step with the state that depends on it: transform, scene
 * and effective active flag. Reparenting and activation both end in refreshActive, which walks
 * down the tree only where the effective flag changes and has the world refresh the components it
 * passes. Child links are raw pointers; ownership goes to the EntityOwner through adopt. A
 * prototype has no world, so world calls are guarded by world_.
 */
#include "engine/core/Entity.h"

#include <algorithm>
#include <iterator>

#include "engine/core/World.h"
#include "engine/util/Assert.h"

namespace engine {

Entity::Entity(EntityOwner& owner, World* world, std::string name)
    : owner_(owner), world_(world), name_(std::move(name)), transform_(*this) {}

Entity::~Entity() = default;

void Entity::setTag(std::string tag) {
  if (tag == tag_) return;
  // Called before tag_ is overwritten, so the entity still carries its old tag during the call.
  if (world_ && !removed_) world_->retag(*this, tag);
  tag_ = std::move(tag);
}

void Entity::setLayer(int layer) {
  KESTRUNE_ASSERT(layer >= 0 && layer < 32, "layers are 0..31");
  const int clamped = std::clamp(layer, 0, 31);
  if (clamped == layer_) return;
  layer_ = clamped;
  transform_.tellFollower();  // the physics copies the layer too
}

Entity& Entity::createChild(std::string name) {
  auto entity = std::make_unique<Entity>(owner_, world_, std::move(name));
  // Copied before the child is adopted and linked. With building_ inherited, a child made during a
  // build holds back component refreshes as its parent does.
  entity->scene_ = scene_;
  entity->building_ = building_;
  entity->template_ = template_;
  Entity& child = owner_.adopt(std::move(entity));
  child.setParent(this, false);
  return child;
}

Entity* Entity::findChild(std::string_view name) const {
  for (Entity* child : children_) {
    if (child->name_ == name) return child;
  }
  return nullptr;
}

bool Entity::isDescendantOf(const Entity& ancestor) const {
  for (const Entity* e = parent_; e; e = e->parent_) {
    if (e == &ancestor) return true;
  }
  return false;
}

Entity& Entity::root() {
  Entity* e = this;
  while (e->parent_) e = e->parent_;
  return *e;
}

void Entity::setParent(Entity* parent, bool keepWorld) {
  if (parent == parent_) return;
  // A cycle would make the upward loops in root() and isDescendantOf() run forever.
  KESTRUNE_ASSERT(parent == nullptr || (parent != this && !parent->isDescendantOf(*this)), "parenting would make a cycle");
  if (parent == this || (parent && parent->isDescendantOf(*this))) return;

  // The world pose has to be read while the old parent is still linked.
  const glm::vec3 position = transform_.position();
  const glm::quat rotation = transform_.rotation();
  const glm::vec3 scale = transform_.lossyScale();

  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  parentingRevision_.fetch_add(1, std::memory_order_relaxed);
  if (parent_) {
    parent_->children_.push_back(this);
    if (scene_ != parent_->scene_ && world_) scene_ = parent_->scene_;
  }

  if (keepWorld) {
    glm::vec3 parentScale = parent_ ? parent_->transform_.lossyScale() : glm::vec3(1.0f);
    // Turns world scale into local scale per axis: world 6 under a parent scale of 2 gives 3. A
    // zero parent axis yields 0 instead of a division by zero.
    transform_.localScale_ = glm::vec3(parentScale.x != 0 ? scale.x / parentScale.x : 0.0f,
                                       parentScale.y != 0 ? scale.y / parentScale.y : 0.0f,
                                       parentScale.z != 0 ? scale.z / parentScale.z : 0.0f);
    transform_.markStale();
    transform_.setRotation(rotation);
    transform_.setPosition(position);
  } else {
    transform_.markStale();
  }

  // The scene of a subtree follows its root. A recursive walk: reparenting is on the object
  // pool's take/return path, which must not allocate.
  for (Entity* child : children_) child->adoptScene(scene_);

  // A root counts as having an active parent, so only its own flag decides.
  refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void Entity::adoptScene(Scene* scene) {
  scene_ = scene;
  for (Entity* child : children_) child->adoptScene(scene);
}

void Entity::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void Entity::refreshActive(bool parentActive) {
  const bool now = activeSelf_ && parentActive;
  // Children depend on this entity only through the effective flag, so if it is unchanged the
  // whole subtree is too. Toggling an entity under an inactive parent stops here.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (world_ && !building_) {
    // Components of this entity first, then the children, all in order.
    for (size_t i = 0; i < components_.size(); ++i) world_->refreshComponent(*components_[i]);
  }
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActive(now);
}

Component& Entity::attach(std::unique_ptr<Component> component) {
  Component& ref = *component;
  ref.entity_ = this;
  components_.push_back(std::move(component));
  wantedStale_ = true;
  if (world_) {
    world_->registerComponent(ref);
    if (!building_) world_->refreshComponent(ref);
  }
  return ref;
}

void Entity::summarizeCallbacks() {
  static_assert(Component::kAllCallbacks == (1u << kCallbackKinds) - 1, "one summary per callback bit");
  wanted_ = 0;
  std::fill(std::begin(wanting_), std::end(wanting_), 0);
  for (size_t i = 0; i < components_.size(); ++i) {
    // Inverts the known-lacking bits: lacking_ 0x3FE leaves 0x001, one possible callback.
    const uint16_t may = static_cast<uint16_t>(~components_[i]->lacking_) & Component::kAllCallbacks;
    wanted_ |= may;
    // A 64-bit mask has no bit for index 64 and up. Those components still count in wanted_, and
    // forEachWanting tests them one by one.
    if (i >= kSummarizedComponents) continue;
    for (int kind = 0; kind < kCallbackKinds; ++kind) {
      if (may & (1u << kind)) wanting_[kind] |= uint64_t{1} << i;
    }
  }
  summarized_ = components_.size();
  wantedStale_ = false;
}

}  // namespace engine
