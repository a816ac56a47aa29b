/*
 * Plays one state at a time from a list of named slots and turns elapsed time into a normalised
 * time and a root motion delta. Both play() overloads go through request(), which moves the time
 * of the current state, queues the play while hooks run, or calls switchTo() to run the exit
 * hooks, change current_ and run the enter hooks. Within a frame advance() has to come before
 * deliverRootMotion(), because it computes the two deltas that the latter applies and that
 * components read. current_ is an index, not a pointer, since adding states or hooks can
 * reallocate slots_.
 */
#include "engine/anim/AnimationController.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/RootMotionHandler.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/util/Log.h"

namespace engine {

namespace {

const std::string kEmpty;

// Loops wrap into [0, 1); one-shots stay in [0, 1].
float wrapOrClamp(bool loop, float t) {
  // A NaN would pass through both branches and stick in the stored time, so non-finite input
  // becomes 0.
  if (!std::isfinite(t)) return 0.0f;
  if (loop) {
    // Floor also handles negative times from backward play: -0.25 becomes 0.75, and 2.25 becomes
    // 0.25.
    t -= std::floor(t);
    return t >= 1.0f ? 0.0f : t;  // a tiny negative t can round up to exactly 1
  }
  return std::clamp(t, 0.0f, 1.0f);
}

}  // namespace

AnimationController::~AnimationController() = default;

// ---- content --------------------------------------------------------------------------------

bool AnimationController::addState(AnimationState state) {
  if (state.name.empty()) {
    log::warn("animation: a state needs a name");
    return false;
  }
  if (state.isBlend()) {
    if (state.motions.empty()) {
      log::warn("animation: blend state \"" + state.name + "\" has no motions");
      return false;
    }
    for (const BlendMotion& motion : state.motions) {
      // The negated comparison rejects NaN as well; cycleRate() divides by these lengths.
      if (!(motion.length > 0.0f)) {
        log::warn("animation: blend state \"" + state.name + "\" has a motion of length 0 or less");
        return false;
      }
    }
    // cycleRate() walks neighbouring pairs and needs ascending thresholds; motions with equal
    // thresholds keep the order given.
    std::stable_sort(state.motions.begin(), state.motions.end(),
                     [](const BlendMotion& a, const BlendMotion& b) { return a.threshold < b.threshold; });
  } else if (!(state.length > 0.0f)) {
    log::warn("animation: state \"" + state.name + "\" has a length of 0 or less");
    return false;
  }
  // The slot may already exist, from an earlier state or from hooks registered ahead of it. The
  // lookup needs the name before state is moved from.
  StateSlot& slot = slotFor(state.name);
  slot.desc = std::move(state);
  slot.defined = true;
  if (defaultState_.empty()) defaultState_ = slot.desc.name;
  return true;
}

bool AnimationController::hasState(std::string_view name) const { return findSlot(name) != nullptr; }

// The pointer leads into slots_, so adding a state or hook under a new name, or calling clear(),
// can invalidate it.
const AnimationState* AnimationController::state(std::string_view name) const {
  const StateSlot* slot = findSlot(name);
  return slot ? &slot->desc : nullptr;
}

const std::string& AnimationController::defaultState() const { return defaultState_; }

void AnimationController::setDefaultState(std::string_view name) {
  if (!findSlot(name)) {
    reportOnce("state", name);
    return;
  }
  defaultState_ = std::string(name);
}

void AnimationController::addFloat(std::string_view name, float value) {
  if (Parameter* existing = findParameter(name)) {
    existing->value = value;
    // Dropping the velocity makes a later damped setFloat() start from rest.
    existing->velocity = 0.0f;
    return;
  }
  parameters_.push_back({std::string(name), value, 0.0f});
}

bool AnimationController::hasFloat(std::string_view name) const { return findParameter(name) != nullptr; }

// Runs no exit hooks. reported_ is kept, so names already logged stay silent.
void AnimationController::clear() {
  slots_.clear();
  parameters_.clear();
  defaultState_.clear();
  current_ = kNone;
  normalizedTime_ = 0.0f;
  pending_.clear();
  deltaPosition_ = glm::vec3(0.0f);
  deltaRotation_ = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// ---- parameters -----------------------------------------------------------------------------

void AnimationController::setFloat(std::string_view name, float value) {
  Parameter* parameter = findParameter(name);
  if (!parameter) {
    reportOnce("parameter", name);
    return;
  }
  parameter->value = value;
  parameter->velocity = 0.0f;
}

void AnimationController::setFloat(std::string_view name, float target, float dampTime, float deltaTime) {
  Parameter* parameter = findParameter(name);
  if (!parameter) {
    reportOnce("parameter", name);
    return;
  }
  if (dampTime <= 0.0f) {  // no smoothing asked for: land on the target
    parameter->value = target;
    parameter->velocity = 0.0f;
    return;
  }
  // The velocity stored with the parameter carries the approach from one call to the next, so a
  // target that changes midway does not restart it from rest.
  parameter->value = math::smoothDamp(parameter->value, target, parameter->velocity, dampTime, deltaTime);
}

float AnimationController::getFloat(std::string_view name) const {
  const Parameter* parameter = findParameter(name);
  if (!parameter) {
    reportOnce("parameter", name);
    return 0.0f;
  }
  return parameter->value;
}

// ---- playback -------------------------------------------------------------------------------

void AnimationController::play(std::string_view stateName) { request(stateName, 0.0f, true); }

void AnimationController::play(std::string_view stateName, int layer, float normalizedTime) {
  if (layer != 0 && layer != -1) {
    reportOnce("layer", std::to_string(layer));
    return;
  }
  request(stateName, normalizedTime, false);
}

const std::string& AnimationController::currentState() const {
  return current_ == kNone ? kEmpty : slots_[current_].desc.name;
}

float AnimationController::currentRootSpeed() const {
  if (current_ == kNone) return 0.0f;
  const AnimationState& desc = slots_[current_].desc;
  // A parameter of 2 with metresPerUnit 1.5 gives 3 units per second; a negative parameter gives a
  // negative speed.
  if (desc.isBlend()) return getFloat(desc.blendParameter) * desc.metresPerUnit;
  return desc.rootSpeed;
}

void AnimationController::request(std::string_view stateName, float normalizedTime, bool keepTimeIfCurrent) {
  // The name is checked even during a switch, so an unknown one is logged at once and never
  // queued.
  const StateSlot* slot = findSlot(stateName);
  if (!slot) {
    reportOnce("state", stateName);
    return;
  }
  if (switching_) {
    // Asked from inside an exit or enter hook: taken up once the hooks of this switch are done,
    // so every hook sees the switch it belongs to complete.
    pending_.push_back({std::string(stateName), keepTimeIfCurrent ? NAN : normalizedTime});
    return;
  }
  const size_t index = static_cast<size_t>(slot - slots_.data());
  if (index == current_) {
    if (!keepTimeIfCurrent) normalizedTime_ = placeTime(slot->desc, normalizedTime);
    return;
  }
  switchTo(index, normalizedTime);
}

void AnimationController::switchTo(size_t slotIndex, float normalizedTime) {
  switching_ = true;
  // Exit hooks run while current_ and normalizedTime_ still describe the state being left.
  if (current_ != kNone) runHooks(current_, false);
  current_ = slotIndex;
  normalizedTime_ = placeTime(slots_[slotIndex].desc, normalizedTime);
  // Enter hooks already see the new state and time. If one calls play() for the entered state at
  // time 0.3, that play is queued and then sets the time to 0.3 without running hooks again.
  runHooks(slotIndex, true);
  switching_ = false;

  // Plays asked for by the hooks, in order. A chain of hooks that keeps switching is cut off
  // rather than looping for ever.
  int budget = 64;
  while (!pending_.empty() && budget-- > 0) {
    Request next = std::move(pending_.front());
    pending_.erase(pending_.begin());
    // NaN marks a play without a time. Whether its state is the current one is decided here, not
    // when it was queued, so an earlier queued play can change the outcome.
    const bool keep = std::isnan(next.normalizedTime);
    request(next.name, keep ? 0.0f : next.normalizedTime, keep);
  }
  if (!pending_.empty()) {
    log::warn("animation: state hooks keep switching states; dropped the rest");
    pending_.clear();
  }
}

void AnimationController::runHooks(size_t slotIndex, bool enter) {
  // Copies: a hook may add hooks or states (which can move the slots).
  const std::string name = slots_[slotIndex].desc.name;
  std::vector<HookEntry> hooks = enter ? slots_[slotIndex].enter : slots_[slotIndex].exit;
  for (HookEntry& entry : hooks) {
    // The Ref is tested right before the call, so an owner destroyed by an earlier hook in this
    // list is noticed. A hook registered without an owner has an empty Ref too; the owned flag
    // tells the two apart.
    if (entry.owned && !entry.owner) continue;
    entry.hook(*this);
  }
  // Looked up again by name, as the hooks may have moved or cleared the slots.
  StateSlot* slot = findSlot(name);
  if (!slot) return;
  // Gathered first because a behaviour may attach another one, which would change the slot's list
  // during the loop.
  std::vector<AnimationStateBehaviour*> behaviours;
  for (const BehaviourEntry& entry : slot->behaviours) {
    if (entry.owned) behaviours.push_back(entry.behaviour);
  }
  // A copy, so the description handed to the behaviours survives a reallocation of slots_.
  const AnimationState desc = slot->desc;
  for (AnimationStateBehaviour* behaviour : behaviours) {
    if (enter) {
      behaviour->onStateEnter(*this, desc);
    } else {
      behaviour->onStateExit(*this, desc);
    }
  }
}

float AnimationController::placeTime(const AnimationState& state, float normalizedTime) {
  return wrapOrClamp(state.loop, normalizedTime);
}

float AnimationController::cycleRate(const StateSlot& slot) const {
  const AnimationState& desc = slot.desc;
  if (!desc.isBlend()) return 1.0f / desc.length;
  const std::vector<BlendMotion>& motions = desc.motions;
  // The absolute value makes -2 cycle as fast as 2, while the root motion keeps the sign.
  const float p = std::fabs(getFloat(desc.blendParameter));
  if (p <= motions.front().threshold) return 1.0f / motions.front().length;
  for (size_t i = 1; i < motions.size(); ++i) {
    if (p <= motions[i].threshold) {
      // Getting here means p is above the previous threshold, so the span is never zero, even with
      // equal thresholds in the list. With thresholds 1 and 3 and lengths 1 and 0.5, p = 2 gives w
      // = 0.5 and a rate of 1.5 cycles per second.
      const float w = math::inverseLerp(motions[i - 1].threshold, motions[i].threshold, p);
      return math::lerp(1.0f / motions[i - 1].length, 1.0f / motions[i].length, w);
    }
  }
  const BlendMotion& last = motions.back();
  // A last threshold of 0 or less cannot serve as a divisor, so the motion then plays at its own
  // rate. With threshold 3 and length 0.5, p = 6 gives 2 / 0.5 = 4 cycles per second.
  const float faster = last.threshold > 0.0f ? p / last.threshold : 1.0f;
  return faster / last.length;
}

// ---- update ---------------------------------------------------------------------------------

void AnimationController::advance(float dt) {
  // Reset before any early return, so a paused step or a controller without a state does not
  // deliver the previous step's motion again.
  deltaPosition_ = glm::vec3(0.0f);
  deltaRotation_ = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  if (current_ == kNone) {
    if (defaultState_.empty()) return;
    play(defaultState_);
    if (current_ == kNone) return;
  }
  if (!(dt > 0.0f)) return;

  // Read after the default state was entered, since its enter hooks may have switched to another
  // state.
  const size_t playing = current_;
  // Plain values only: no copy of the state (names, motions) in the per-frame path.
  const AnimationState& desc = slots_[playing].desc;
  const bool loop = desc.loop;
  const float rate = cycleRate(slots_[playing]) * speed;
  const float rootSpeed = desc.isBlend() ? getFloat(desc.blendParameter) * desc.metresPerUnit : desc.rootSpeed;
  const float turnRate = desc.rootTurnRate;
  const bool hasNext = !desc.next.empty();

  float moved = dt * speed;  // clip seconds of root motion in this step, scaled by playback
  float t = normalizedTime_ + rate * dt;
  // A negative rate is excluded so that backward play can rewind a one-shot standing at 1.
  const bool alreadyEnded = !loop && normalizedTime_ >= 1.0f && rate >= 0.0f;
  bool ended = false;
  if (loop) {
    t = wrapOrClamp(true, t);
  } else if (alreadyEnded) {
    t = 1.0f;
    moved = 0.0f;
  } else if (t >= 1.0f && rate > 0.0f) {
    // Only the part of the step before the end carries motion.
    moved *= std::clamp((1.0f - normalizedTime_) / (rate * dt), 0.0f, 1.0f);
    // For example, from 0.9 at rate 0.5 a step of 0.4 would reach 1.1, and 0.1 / 0.2 keeps half of
    // the motion.
    t = 1.0f;
    // Set only in the step that reaches the end; later steps take the alreadyEnded branch, so next
    // is not requested again.
    ended = true;
  } else {
    t = std::clamp(t, 0.0f, 1.0f);
  }
  normalizedTime_ = t;

  if (moved != 0.0f) {
    // forward() is read before this step's turn is applied, so the displacement follows the
    // heading at the start of the step.
    deltaPosition_ = transform().forward() * (rootSpeed * moved);
    if (turnRate != 0.0f) deltaRotation_ = math::angleAxis(turnRate * moved, glm::vec3(0.0f, 1.0f, 0.0f));
  }
  if (ended && hasNext) {
    const std::string next = slots_[playing].desc.next;  // play() may run hooks that add states
    // The deltas of the finished clip stay in place for deliverRootMotion(). The unused rest of
    // the step is not passed on to the new state.
    play(next);
  }
}

void AnimationController::deliverRootMotion() {
  Entity& owner = entity();
  const auto& components = owner.components();
  // Which components are handlers only changes with the component list: serials are unique for
  // the process, so an unchanged list of serials is the same set of objects.
  bool same = componentSerials_.size() == components.size();
  for (size_t i = 0; same && i < components.size(); ++i) same = componentSerials_[i] == components[i]->serial();
  if (!same) {
    // Both lists are rebuilt together because handlerFlags_[i] describes components[i].
    componentSerials_.clear();
    handlerFlags_.clear();
    for (const auto& component : components) {
      componentSerials_.push_back(component->serial());
      handlerFlags_.push_back(component.get() != this && dynamic_cast<RootMotionHandler*>(component.get()) != nullptr);
    }
  }
  bool handled = false;
  for (size_t i = 0; i < components.size() && !handled; ++i) {
    // This is asked every frame and not cached, because it can change while the component list
    // stays the same.
    handled = handlerFlags_[i] && components[i]->receivesCallbacks();
  }
  if (!handled) {
    Transform& t = transform();
    const bool turns = deltaRotation_ != glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    if (deltaPosition_ != glm::vec3(0.0f) || turns) {
      // Multiplying the delta from the left turns about the world axis, and normalising stops
      // rounding errors from building up over many frames.
      t.setPositionAndRotation(t.position() + deltaPosition_,
                               turns ? glm::normalize(deltaRotation_ * t.rotation()) : t.rotation());
    }
  }
  // A fresh check per component: a handler may add components or switch others off.
  owner.forEachWanting(bit(Callback::rootMotion), [this](Component& component) {
    if (&component == this || !component.receivesCallbacks()) return true;
    component.onRootMotion();
    return receivesCallbacks();
  });
}

// ---- lifecycle ------------------------------------------------------------------------------

void AnimationController::onCreate() { world().ensureSystem<AnimationSystem>().add(*this); }

// advance() is not run for a disabled controller, so without this reset the accessors would keep
// returning the last step's motion.
void AnimationController::onDisable() {
  deltaPosition_ = glm::vec3(0.0f);
  deltaRotation_ = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// ---- hooks ----------------------------------------------------------------------------------

void AnimationController::addEnterHook(std::string_view stateName, Hook hook, const Component* owner) {
  // slotFor() creates a missing slot, so hooks can be registered before or after addState().
  slotFor(stateName).enter.push_back({std::move(hook), Ref<Component>(const_cast<Component*>(owner)), owner != nullptr});
}

void AnimationController::addExitHook(std::string_view stateName, Hook hook, const Component* owner) {
  slotFor(stateName).exit.push_back({std::move(hook), Ref<Component>(const_cast<Component*>(owner)), owner != nullptr});
}

void AnimationController::attachOwned(std::string_view stateName, std::unique_ptr<AnimationStateBehaviour> behaviour) {
  AnimationStateBehaviour* raw = behaviour.get();
  slotFor(stateName).behaviours.push_back({std::move(behaviour), raw});
}

// ---- lookup ---------------------------------------------------------------------------------

AnimationController::StateSlot& AnimationController::slotFor(std::string_view name) {
  // Matches undefined slots too, so early hooks and the state added later share one slot.
  for (StateSlot& slot : slots_) {
    if (slot.desc.name == name) return slot;
  }
  // Growth can move the slots: references and pointers taken earlier may dangle, while indices
  // stay valid.
  StateSlot& slot = slots_.emplace_back();
  slot.desc.name = std::string(name);
  return slot;
}

// Skips slots that hold only hooks, so play() cannot enter a state that has no description yet.
AnimationController::StateSlot* AnimationController::findSlot(std::string_view name) {
  for (StateSlot& slot : slots_) {
    if (slot.defined && slot.desc.name == name) return &slot;
  }
  return nullptr;
}

const AnimationController::StateSlot* AnimationController::findSlot(std::string_view name) const {
  for (const StateSlot& slot : slots_) {
    if (slot.defined && slot.desc.name == name) return &slot;
  }
  return nullptr;
}

AnimationController::Parameter* AnimationController::findParameter(std::string_view name) {
  for (Parameter& parameter : parameters_) {
    if (parameter.name == name) return &parameter;
  }
  return nullptr;
}

const AnimationController::Parameter* AnimationController::findParameter(std::string_view name) const {
  for (const Parameter& parameter : parameters_) {
    if (parameter.name == name) return &parameter;
  }
  return nullptr;
}

void AnimationController::reportOnce(std::string_view what, std::string_view name) const {
  // The kind is part of the key, so a state and a parameter with the same name are logged
  // separately.
  std::string key = std::string(what) + ":" + std::string(name);
  if (std::find(reported_.begin(), reported_.end(), key) != reported_.end()) return;
  reported_.push_back(key);
  log::warn("animation: " + std::string(entity().name()) + " has no " + std::string(what) + " \"" +
            std::string(name) + "\"");
}

}  // namespace engine
