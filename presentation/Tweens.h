#pragma once
// The tween facility of a world: starts tweens and steps them once per frame, after the
// components' onFrame, routines and repeating calls. Created on first use with Tweens::of(world).
//
//   Tweens::of(world()).alpha(panel, 0.2f, 0, 1).setEasing(TweenEasing::easeOut);
//
// Tweens are independent: a new tween on a target does not stop one already running on it.
// A returned Tween& is valid until that tween has ended; set its easing and delay right away.
#include <cstddef>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/System.h"
#include "engine/core/fwd.h"
#include "presentation/Tween.h"

namespace kestrune {

class Tweens final : public engine::System {
 public:
  explicit Tweens(engine::World& world);
  static Tweens& of(engine::World& world);

  // Drives the target's local scale from `from` to `to`; applies `from` at its start.
  Tween& scale(engine::Entity& target, float duration, const glm::vec3& from, const glm::vec3& to);
  // Drives the target's opacity from `from` to `to`; applies `from` at its start.
  Tween& alpha(engine::Entity& target, float duration, float from, float to);
  // Sets the target active or inactive at its first step and again at its end.
  Tween& enable(engine::Entity& target, float duration, bool active);

  // Ends every tween on the target without applying anything more (a dialog shown again can drop
  // the pending deactivation of its hide).
  void cancel(const engine::Entity& target);
  size_t running() const;                           // tweens not yet ended
  size_t runningOn(const engine::Entity& target) const;

  void frame(float dt) override;

 private:
  Tween& start(TweenKind kind, engine::Entity& target, float duration, const glm::vec3& from, const glm::vec3& to);

  std::vector<std::unique_ptr<Tween>> tweens_;  // in start order; stepped in that order
};

}  // namespace kestrune
