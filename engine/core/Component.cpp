/*
 * Holds a component's own state and tells the world when that state changes what it has to call.
 * Enabling, idling and learning that a callback is not implemented each set a flag here first,
 * then ask the world to bring its lists up to date. Routines and timed calls are handed to the
 * world with this component as owner, while the functions bound by name stay here. Without a world
 * those requests are dropped, but the flags still change.
 */
#include "engine/core/Component.h"

#include <algorithm>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/util/Assert.h"

namespace engine {

Component::~Component() { KESTRUNE_ASSERT(listed_ == 0, "a component leaves its world's pass lists before it is deleted"); }

Transform& Component::transform() const { return entity_->transform(); }

World& Component::world() const {
  // The methods below test the entity's world before calling this, because a prototype's component
  // has none.
  KESTRUNE_ASSERT(entity_->world(), "world() of a template prototype's component");
  return *entity_->world();
}

// The defaults of the repeating callbacks: reaching one means the class does not implement it.
void Component::onPhysicsStep() { markLacking(Callback::physicsStep); }
void Component::onFrame() { markLacking(Callback::frame); }
void Component::onAfterFrame() { markLacking(Callback::afterFrame); }
void Component::onTriggerBegin(Collider&) { markLacking(Callback::triggerBegin); }
void Component::onTriggerStay(Collider&) { markLacking(Callback::triggerStay); }
void Component::onTriggerEnd(Collider&) { markLacking(Callback::triggerEnd); }
void Component::onContactBegin(const Contact&) { markLacking(Callback::contactBegin); }
void Component::onContactStay(const Contact&) { markLacking(Callback::contactStay); }
void Component::onContactEnd(const Contact&) { markLacking(Callback::contactEnd); }
void Component::onRootMotion() { markLacking(Callback::rootMotion); }

void Component::markLacking(Callback callback) {
  // The first default call does the work; later ones for the same callback return here.
  if (lacks(callback)) return;
  lacking_ |= bit(callback);
  // A component not yet attached to an entity just keeps the bit.
  if (entity_ == nullptr) return;
  entity_->wantedStale_ = true;
  if (World* world = entity_->world()) world->updateLists(*this);
}

void Component::setIdle(Callback callback, bool idle) {
  KESTRUNE_ASSERT((bit(callback) & kPassCallbacks) != 0, "only the world's passes have an idle state");
  // With onFrame idle the mask is 2; idling onPhysicsStep as well makes it 3, and waking onFrame
  // leaves 1.
  const uint16_t now = idle ? static_cast<uint16_t>(idle_ | bit(callback)) : static_cast<uint16_t>(idle_ & ~bit(callback));
  if (now == idle_) return;
  idle_ = now;
  if (entity_ != nullptr && entity_->world() != nullptr) entity_->world()->updateLists(*this);
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // While the entity is still being built only the flag is stored, and no refresh is asked for.
  if (entity_->world() && !entity_->building_) entity_->world()->refreshComponent(*this);
}

RoutineId Component::startRoutine(Routine routine) {
  // Allowed from onCreate too (before onEnable has run), as long as the component is on its way to
  // being active; the routine is stopped with the next onDisable like any other.
  if (!entity_->world() || !enabled_ || !entity_->activeInHierarchy() || destroyPending_ || entity_->destroyPending_) {
    // The routine is dropped unstarted, and 0 tells the caller so.
    return 0;
  }
  return world().startRoutine(*this, std::move(routine));
}

void Component::stopRoutine(RoutineId id) {
  if (entity_->world()) world().stopRoutine(id);
}

void Component::stopAllRoutines() {
  if (entity_->world()) world().stopRoutinesOf(*this);
}

// Binding a name again replaces its function, so a name has at most one entry.
void Component::bindCall(std::string name, std::function<void()> call) {
  for (auto& [bound, fn] : calls_) {
    if (bound == name) {
      fn = std::move(call);
      return;
    }
  }
  calls_.emplace_back(std::move(name), std::move(call));
}

bool Component::callByName(std::string_view name) {
  for (auto& [bound, fn] : calls_) {
    if (bound == name) {
      fn();
      return true;
    }
  }
  return false;
}

void Component::invoke(std::string_view name, double delay) {
  // The interval of -1 sets a single call apart from the repeating ones.
  if (entity_->world()) world().scheduleCall(*this, std::string(name), delay, -1);
}

void Component::repeat(std::string_view name, double firstDelay, double interval) {
  if (entity_->world()) world().scheduleCall(*this, std::string(name), firstDelay, interval);
}

void Component::cancel(std::string_view name) {
  if (entity_->world()) world().cancelCalls(*this, name);
}

void Component::cancelAll() {
  if (entity_->world()) world().cancelCalls(*this, {});
}

bool Component::isRepeating(std::string_view name) const {
  return entity_->world() && entity_->world()->hasCall(*this, name);
}

}  // namespace engine
