#pragma once
// Base of every behaviour attached to an entity.
//
// Lifecycle (the full frame order is written down in docs/ENGINE.md):
//   onCreate      once, when the component first exists on an active entity (also when disabled)
//   onEnable      each time it becomes active and enabled
//   onFirstFrame  once, before its first onFrame/onPhysicsStep (at the next start point)
//   onPhysicsStep every physics step (0.02 s)
//   onFrame       every frame
//   onRootMotion  when the animation's root motion of the frame is applied
//   onAfterFrame  every frame, after every onFrame
//   onDisable     each time it stops being active and enabled, and before onDestroy
//   onDestroy     once, at the end of the frame in which it or its entity was destroyed
// Trigger and contact callbacks arrive during physics steps. A component that is being
// destroyed (or whose entity is) receives no further callbacks but onDisable/onDestroy.
//
// Most components implement few of the repeating callbacks (every step, frame, pair event). The
// base's empty default of each records on the component that its class does not implement it,
// and the world and the systems skip it for that callback from then on: the default does
// nothing, so skipping it is the same as calling it. An override therefore never calls the
// base's default of a repeating callback (there is nothing in it to call).
#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/fwd.h"

namespace engine {

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  Entity& entity() const { return *entity_; }
  Transform& transform() const;
  World& world() const;  // only valid for components of world entities (not template prototypes)

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // Active and enabled: its entity is active in the hierarchy and it is enabled.
  bool isActiveAndEnabled() const { return live_; }
  // Receives callbacks now: active, enabled, not being destroyed.
  inline bool receivesCallbacks() const;  // defined in Entity.h
  bool destroyPending() const { return destroyPending_; }
  // A component of the screens over a paused world (the pause panel, settings) gets its
  // onFirstFrame, onFrame and onAfterFrame also in paused frames; every other one waits.
  bool runsWhilePaused = false;

  // Dependent on E so that only the files that ask for a component need Entity.h.
  template <class T, class E = Entity>
  T* get() const {
    return static_cast<const E*>(entity_)->template get<T>();
  }

  // The repeating callbacks, as bits of a mask.
  enum class Callback : uint16_t {
    physicsStep = 1 << 0,
    frame = 1 << 1,
    afterFrame = 1 << 2,
    triggerBegin = 1 << 3,
    triggerStay = 1 << 4,
    triggerEnd = 1 << 5,
    contactBegin = 1 << 6,
    contactStay = 1 << 7,
    contactEnd = 1 << 8,
    rootMotion = 1 << 9,
  };
  static constexpr uint16_t kAllCallbacks = (1 << 10) - 1;
  static constexpr uint16_t bit(Callback callback) { return static_cast<uint16_t>(callback); }
  // True once the base's default ran for this component: its class does not implement the
  // callback, so calling it again would do nothing. False means implemented, or not known yet.
  bool lacks(Callback callback) const { return (lacking_ & bit(callback)) != 0; }
  // A component whose onPhysicsStep, onFrame or onAfterFrame has nothing to do for a while (a
  // scrap piece that nothing attracts yet) leaves that pass of the world, and comes back in its
  // place in creation order when it has work again. Only that pass changes: every other callback
  // still arrives. Idle is the component's own flag: disabling, enabling or a first frame keep it.
  void setIdle(Callback callback, bool idle);
  bool idle(Callback callback) const { return (idle_ & bit(callback)) != 0; }
  // The callbacks that a world's pass calls (and that setIdle takes).
  static constexpr uint16_t kPassCallbacks = (1 << 0) | (1 << 1) | (1 << 2);  // physicsStep, frame, afterFrame

  // Lifecycle callbacks.
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onFirstFrame() {}
  virtual void onPhysicsStep();
  virtual void onFrame();
  virtual void onAfterFrame();
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onTriggerBegin(Collider& other);
  virtual void onTriggerStay(Collider& other);
  virtual void onTriggerEnd(Collider& other);
  virtual void onContactBegin(const Contact& contact);
  virtual void onContactStay(const Contact& contact);
  virtual void onContactEnd(const Contact& contact);
  virtual void onRootMotion();

  // Timed routines owned by this component; they stop when it is disabled or destroyed.
  // Starting one while the component is disabled or inactive does nothing and returns 0;
  // starting one from onCreate works.
  RoutineId startRoutine(Routine routine);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();

  // Repeating calls by name. bindCall registers a member operation under a name; invoke and
  // repeat schedule it on game time. They keep running while the component is disabled and end
  // when it is destroyed or cancelled (as a scheduler of named calls would).
  void bindCall(std::string name, std::function<void()> call);
  void invoke(std::string_view name, double delay);
  void repeat(std::string_view name, double firstDelay, double interval);
  void cancel(std::string_view name);
  void cancelAll();
  bool isRepeating(std::string_view name) const;
  bool callByName(std::string_view name);  // runs the bound call now; false when none is bound

 private:
  friend class Entity;
  friend class World;

  void markLacking(Callback callback);

  Entity* entity_ = nullptr;
  uint16_t lacking_ = 0;        // Callback bits whose base default ran: not implemented
  uint16_t idle_ = 0;           // pass Callback bits it has asked to be left out of
  uint16_t listed_ = 0;         // pass Callback bits whose world list holds it
  bool enabled_ = true;
  bool created_ = false;        // onCreate has run
  bool live_ = false;           // onEnable delivered and not yet onDisable
  bool started_ = false;        // onFirstFrame has run
  bool startQueued_ = false;    // waiting in the world's first-frame list
  bool destroyPending_ = false;
  uint64_t order_ = 0;          // creation order in its world: the key of the world's pass lists
  std::vector<std::pair<std::string, std::function<void()>>> calls_;
};

}  // namespace engine
