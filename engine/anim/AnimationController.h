#pragma once
// The animation controller of an entity: a set of states (clips, blends), float parameters, the
// current state and its normalised time, and the root motion of the frame.
//
// The AnimationSystem advances every enabled controller once a frame (step 8 of the frame, after
// the systems' frame hooks and before onAfterFrame) and then hands the root motion to the
// entity: every live component of the entity gets onRootMotion(), which reads deltaPosition() and
// deltaRotation(). When no live component of the entity is a RootMotionHandler, the controller
// applies the motion to the transform itself (position += deltaPosition, rotation =
// deltaRotation x rotation) before those calls.
//
// A disabled controller holds its pose: its time does not advance, it yields no root motion and
// its entity gets no onRootMotion. Nothing here is random or reads a clock: a fixed sequence of
// frame lengths gives fixed results.
//
// Only the base layer exists (layer 0; -1 also means it). One controller per entity.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/AnimationState.h"
#include "engine/anim/AnimationStateBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class AnimationController : public Component {
 public:
  using Hook = std::function<void(AnimationController&)>;

  AnimationController() = default;
  ~AnimationController() override;

  // ---- content ----------------------------------------------------------------------------
  // Adds a state; the first one added is the default state, entered at the first update unless
  // something was played before. A second state with the same name replaces the first one's
  // description (hooks and behaviours stay). Returns false (and logs) for a length of 0 or less
  // or a blend without motions.
  bool addState(AnimationState state);
  bool hasState(std::string_view name) const;
  const AnimationState* state(std::string_view name) const;
  const std::string& defaultState() const;
  void setDefaultState(std::string_view name);
  // Declares a float parameter with its starting value (again: resets it).
  void addFloat(std::string_view name, float value = 0.0f);
  bool hasFloat(std::string_view name) const;
  void clear();  // no states, parameters, hooks or behaviours; no current state

  // ---- parameters -------------------------------------------------------------------------
  // Unknown names are content errors: logged once per name, otherwise ignored (get reads 0).
  void setFloat(std::string_view name, float value);
  // Eases toward target with a critically damped spring: dampTime is the smoothing time in
  // seconds (about the time to cover 60 % of the way from rest), deltaTime the step it spans.
  void setFloat(std::string_view name, float target, float dampTime, float deltaTime);
  float getFloat(std::string_view name) const;

  // ---- playback ---------------------------------------------------------------------------
  // Switches to the state at its start. Playing the current state again keeps its time and fires
  // no hooks. An unknown name is logged once per name and changes nothing.
  void play(std::string_view stateName);
  // Switches to the state at the given normalised time (wrapped for loops, clamped to [0, 1]
  // for one-shots). On the current state it only moves the time: no exit or enter hooks, so an
  // enter hook may pick the time of the state being entered. layer: 0 or -1 (the base layer).
  void play(std::string_view stateName, int layer, float normalizedTime);

  float speed = 1.0f;  // playback speed: scales the clip rate and the root motion

  const std::string& currentState() const;  // empty before anything is entered
  // Fraction of the current clip's cycle: [0, 1) for loops, [0, 1] for one-shots (1 = ended).
  float normalizedTime() const { return normalizedTime_; }
  // The root motion of the last update, world space: zero while disabled or paused.
  const glm::vec3& deltaPosition() const { return deltaPosition_; }
  const glm::quat& deltaRotation() const { return deltaRotation_; }
  // The root speed the current state gives now, in world units per second at playback speed 1.
  float currentRootSpeed() const;

  // ---- hooks ------------------------------------------------------------------------------
  // Called when the named state is entered / left. With an owner, the hook is dropped once the
  // owner is destroyed. Per state, hooks run in registration order, before the behaviours.
  void addEnterHook(std::string_view stateName, Hook hook, const Component* owner = nullptr);
  void addExitHook(std::string_view stateName, Hook hook, const Component* owner = nullptr);
  // A behaviour owned by the controller, attached to the named state.
  template <class T, class... Args>
  T& addBehaviour(std::string_view stateName, Args&&... args) {
    auto behaviour = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *behaviour;
    attachOwned(stateName, std::move(behaviour));
    return ref;
  }

  // ---- driven by the AnimationSystem ------------------------------------------------------
  // Advances by dt seconds of game time: parameters stay, the time moves by dt x speed, the root
  // motion of the step is computed, a one-shot that ends enters its `next` state.
  void advance(float dt);
  // Applies deltaPosition/deltaRotation to the transform (when no handler is on the entity) and
  // calls onRootMotion() of every live component of the entity.
  void deliverRootMotion();

  void onCreate() override;
  void onDisable() override;

 private:
  struct Parameter {
    std::string name;
    float value = 0.0f;
    float velocity = 0.0f;  // of the damped approach, units per second
  };
  struct HookEntry {
    Hook hook;
    Ref<Component> owner;
    bool owned = false;  // registered with an owner: dropped when it is gone
  };
  struct BehaviourEntry {
    std::unique_ptr<AnimationStateBehaviour> owned;
    AnimationStateBehaviour* behaviour = nullptr;
  };
  struct StateSlot {
    AnimationState desc;
    std::vector<HookEntry> enter;
    std::vector<HookEntry> exit;
    std::vector<BehaviourEntry> behaviours;
    bool defined = false;  // false: only hooks so far, the state itself is not added yet
  };
  struct Request {
    std::string name;
    float normalizedTime;
  };

  StateSlot* findSlot(std::string_view name);
  const StateSlot* findSlot(std::string_view name) const;
  Parameter* findParameter(std::string_view name);
  const Parameter* findParameter(std::string_view name) const;
  StateSlot& slotFor(std::string_view name);  // creates an empty slot for hooks on later states
  void attachOwned(std::string_view stateName, std::unique_ptr<AnimationStateBehaviour> behaviour);
  void request(std::string_view stateName, float normalizedTime, bool keepTimeIfCurrent);
  void switchTo(size_t slotIndex, float normalizedTime);
  void runHooks(size_t slotIndex, bool enter);
  float cycleRate(const StateSlot& slot) const;  // cycles per second at playback speed 1
  static float placeTime(const AnimationState& state, float normalizedTime);
  void reportOnce(std::string_view what, std::string_view name) const;

  std::vector<StateSlot> slots_;        // states in insertion order (and hook-only slots)
  std::vector<Parameter> parameters_;
  std::string defaultState_;
  size_t current_ = kNone;
  float normalizedTime_ = 0.0f;
  glm::vec3 deltaPosition_{0.0f};
  glm::quat deltaRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  bool switching_ = false;               // inside exit/enter hooks
  std::vector<Request> pending_;         // plays asked for from inside hooks
  mutable std::vector<std::string> reported_;  // names already logged as unknown
  std::vector<uint64_t> componentSerials_;     // the entity's components when last looked at
  std::vector<bool> handlerFlags_;             // which of them are RootMotionHandlers

  static constexpr size_t kNone = static_cast<size_t>(-1);
};

}  // namespace engine
