#include "frontend/screenFade.h"

#include <algorithm>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/CanvasGroup.h"

namespace kestrune {
namespace {

// A key, a click or a gamepad press this frame: the player wants on.
bool skipped(const engine::Input& input) {
  return input.firstPressedKey() != engine::Key::count || input.pointerPressed();
}

float eased(float t) { return t * (2.0f - t); }  // ease out: quick at first, settling at the end

}  // namespace

engine::Ref<screenFade> screenFade::ins;

void screenFade::onCreate() {
  if (ins && ins.get() != this) {
    // A later load of the loader scene brings a second copy; the first one carries on.
    world().destroy(entity());
    return;
  }
  ins = this;
  world().keepAcrossLoads(entity());
  sceneLoadedToken_ = world().onSceneLoaded(*this, [this](const engine::Scene&) { uncover(); });
  show(0.0f);
}

void screenFade::onDestroy() {
  if (sceneLoadedToken_ != 0) world().removeSceneLoaded(sceneLoadedToken_);
}

void screenFade::cover() { start(opacity(), 1.0f); }

void screenFade::uncover() { start(1.0f, 0.0f); }

float screenFade::opacity() const {
  if (!fading()) return to_;
  const float t = seconds > 0.0f ? float((world().time().wallTime() - startedAt_) / seconds) : 1.0f;
  return from_ + (to_ - from_) * eased(std::clamp(t, 0.0f, 1.0f));
}

void screenFade::start(float from, float to) {
  from_ = from;
  to_ = to;
  startedAt_ = world().time().wallTime();
  show(from);
}

void screenFade::show(float value) {
  if (!veil) return;
  veil->color.a = value;
  veil->entity().setActive(value > 0.0f);
}

void screenFade::onFrame() {
  if (!fading()) return;
  const float now = opacity();
  const bool done = world().time().wallTime() - startedAt_ >= seconds || skipped(world().input());
  if (done) from_ = to_;
  show(done ? to_ : now);
}

void FadeOnShow::onEnable() {
  shownAt_ = world().time().wallTime();
  fading_ = true;
  if (auto* group = get<engine::ui::CanvasGroup>()) group->alpha = 0.0f;
}

void FadeOnShow::onFrame() {
  if (!fading_) return;
  auto* group = get<engine::ui::CanvasGroup>();
  const float t = seconds > 0.0f ? float((world().time().wallTime() - shownAt_) / seconds) : 1.0f;
  // The frame that showed the panel counts as its start, not as a press to skip it.
  const bool skip = world().time().wallTime() > shownAt_ && skipped(world().input());
  fading_ = t < 1.0f && !skip;
  if (group) group->alpha = fading_ ? eased(std::clamp(t, 0.0f, 1.0f)) : 1.0f;
}

}  // namespace kestrune
