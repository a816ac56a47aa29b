#include "presentation/Tween.h"

#include <algorithm>
#include <limits>

#include "engine/core/Entity.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/util/Format.h"

namespace kestrune {
namespace {
constexpr double kMaxStepSeconds = 1.0;  // a longer frame advances tweens by one second only
}

Tween::Tween(TweenKind kind, engine::Entity& target, float duration, const glm::vec3& from, const glm::vec3& to,
             double realTimeNow)
    : kind(kind),
      duration(duration),
      target(target),
      from(from),
      to(to),
      applyStartValue(kind != TweenKind::activation),
      lastRealTime_(realTimeNow) {}

float Tween::realStep(double realTimeNow) {
  accumulator_ += std::max(0.0, realTimeNow - lastRealTime_);
  lastRealTime_ = realTimeNow;
  const double step = engine::roundHalfEven(accumulator_ * 1000.0) / 1000.0;
  accumulator_ -= step;
  return static_cast<float>(std::min(step, kMaxStepSeconds));
}

bool Tween::advance(float dt) {
  if (finished_) return false;
  engine::Entity* object = target.get();
  if (!object || object->destroyPending()) {
    finished_ = true;  // the target is gone: end quietly
    return false;
  }

  if (delay > 0) {
    delay -= dt;
    if (delay >= 0) return true;
    age = -delay;  // the part of this step that went past the delay
    begin();
  } else {
    if (!started) begin();
    age += dt;
  }

  float t = duration > 0 ? age / duration : (age > 0 ? std::numeric_limits<float>::infinity() : 0.0f);
  if (t > 1) {
    loopCount -= 1;
    if (kind == TweenKind::activation) object->setActive(to.x > 0.5f);
    if (loopCount <= 0) {
      t = 1;
    } else {
      // Another run follows: carry the time past the end into it.
      age = duration > 0 ? age - duration * static_cast<float>(static_cast<int>(t)) : 0.0f;
      t = duration > 0 ? age / duration : 0.0f;
    }
  }

  // The activation switch above may have run callbacks that destroyed the target.
  object = target.get();
  if (!object || object->destroyPending()) {
    finished_ = true;
    return false;
  }
  apply(from + (to - from) * ease(easing, t));
  if (loopCount <= 0) finished_ = true;
  return !finished_;
}

void Tween::begin() {
  started = true;
  if (applyStartValue) apply(from);
}

void Tween::apply(const glm::vec3& value) {
  engine::Entity* object = target.get();
  if (!object) return;
  switch (kind) {
    case TweenKind::scale:
      object->transform().setLocalScale(value);
      break;
    case TweenKind::opacity:
      setTweenOpacity(*object, value.x);
      break;
    case TweenKind::activation:
      object->setActive(value.x > 0.5f);
      break;
  }
}

bool setTweenOpacity(engine::Entity& target, float alpha) {
  if (auto* group = target.get<engine::ui::CanvasGroup>()) {
    group->alpha = alpha;
    return true;
  }
  if (auto* image = target.get<engine::ui::Image>()) {
    image->color.a = alpha;
    return true;
  }
  return setMaterialsAlpha(target, alpha);
}

bool setMaterialsAlpha(engine::Entity& target, float alpha) {
  const std::vector<engine::MeshRenderer*> meshes = target.getAll<engine::MeshRenderer>();
  bool tinted = false;
  for (engine::MeshRenderer* mesh : meshes) {
    // The renderer's own copy: fading one object leaves the others that share its material alone.
    if (const engine::MaterialPtr material = mesh->material()) {
      material->color.a = alpha;
      tinted = true;
    }
  }
  return tinted;
}

}  // namespace kestrune
