#include "presentation/Tweens.h"

#include <algorithm>

#include "engine/core/World.h"

namespace kestrune {

Tweens::Tweens(engine::World& world) : System(world) {}

Tweens& Tweens::of(engine::World& world) { return world.ensureSystem<Tweens>(); }

Tween& Tweens::start(TweenKind kind, engine::Entity& target, float duration, const glm::vec3& from,
                     const glm::vec3& to) {
  tweens_.push_back(std::make_unique<Tween>(kind, target, duration, from, to, world().time().realTime()));
  return *tweens_.back();
}

Tween& Tweens::scale(engine::Entity& target, float duration, const glm::vec3& from, const glm::vec3& to) {
  return start(TweenKind::scale, target, duration, from, to);
}

Tween& Tweens::alpha(engine::Entity& target, float duration, float from, float to) {
  return start(TweenKind::opacity, target, duration, glm::vec3(from, 0, 0), glm::vec3(to, 0, 0));
}

Tween& Tweens::enable(engine::Entity& target, float duration, bool active) {
  // Start and end value are the same flag, so the first step and the end both set it.
  const glm::vec3 flag(active ? 1.0f : 0.0f, 0, 0);
  return start(TweenKind::activation, target, duration, flag, flag);
}

void Tweens::cancel(const engine::Entity& target) {
  for (const auto& tween : tweens_) {
    if (tween->target.get() == &target) tween->stop();
  }
}

size_t Tweens::running() const {
  return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->finished(); }));
}

size_t Tweens::runningOn(const engine::Entity& target) const {
  return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(), [&](const auto& t) {
    return !t->finished() && t->target.get() == &target;
  }));
}

void Tweens::frame(float dt) {
  const engine::Time& time = world().time();
  // Index loop: an activation may run callbacks that start tweens; those step this frame too
  // (with a zero step, so they apply their start value at once).
  for (size_t i = 0; i < tweens_.size(); ++i) {
    Tween& tween = *tweens_[i];
    if (tween.finished()) continue;
    const float step = tween.realStep(time.realTime());  // keeps its clock current either way
    tween.advance(tween.realTime ? step : dt);
  }
  std::erase_if(tweens_, [](const auto& t) { return t->finished(); });
}

}  // namespace kestrune
