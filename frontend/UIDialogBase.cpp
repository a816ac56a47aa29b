#include "frontend/UIDialogBase.h"

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/CanvasGroup.h"
#include "presentation/Tweens.h"
#include "frontend/UIDialogMessage.h"

namespace kestrune {
namespace {

constexpr float kAnimationSeconds = 0.2f;   // pop-in and fade-out
constexpr float kDeactivateDelay = 0.3f;    // seconds after the hide starts
constexpr float kDeactivateSeconds = 0.01f;
constexpr float kShownDimming = 0.8f;       // opacity of the dimming layer when open
constexpr float kHideDimmingFrom = 0.5f;    // the fade-out starts the dimming layer from here

}  // namespace

int64_t UIDialogBase::backKeyUsedFrame = -1;

void UIDialogBase::ShowProcess() {
  engine::Entity& root = entity();
  Tweens& tweens = Tweens::of(world());
  // A hide still under way (its fade and, above all, its delayed deactivation) would switch the
  // dialog off again while it should be visible: showing supersedes it.
  tweens.cancel(root);
  if (Dialog) tweens.cancel(Dialog->entity());

  root.transform().setLocalPosition(glm::vec3(0.0f));
  root.setActive(true);
  takePresses(true);
  if (SetModal) UIDialogMessage::isModalShow = true;
  if (auto* dimming = root.get<engine::ui::Image>()) dimming->color = {0.0f, 0.0f, 0.0f, 0.0f};
  if (Dialog) {
    engine::Entity& panel = Dialog->entity();
    panel.transform().setLocalScale(glm::vec3(0.7f));
    if (auto* group = panel.get<engine::ui::CanvasGroup>()) group->alpha = 0.0f;
    tweens.scale(panel, kAnimationSeconds, glm::vec3(0.7f), glm::vec3(1.0f)).setEasing(TweenEasing::easeOutBack);
    tweens.alpha(panel, kAnimationSeconds, 0.0f, 1.0f).setEasing(TweenEasing::easeOut);
  }
  tweens.alpha(root, kAnimationSeconds, 0.0f, kShownDimming).setEasing(TweenEasing::easeOut);
}

void UIDialogBase::_Hide() {
  if (UIDialogMessage::dontHide) return;
  if (UIDialogMessage::InShowing && !UIDialogMessage::isModalShow) {
    // A message box is up over this dialog: the close request goes to the box.
    UIDialogMessage::Hide();
    return;
  }
  engine::Entity& root = entity();
  Tweens& tweens = Tweens::of(world());
  takePresses(false);
  if (Dialog) {
    engine::Entity& panel = Dialog->entity();
    tweens.scale(panel, kAnimationSeconds, glm::vec3(1.0f), glm::vec3(1.3f)).setEasing(TweenEasing::easeOut);
    tweens.alpha(panel, kAnimationSeconds, 1.0f, 0.0f).setEasing(TweenEasing::easeOut);
  }
  tweens.alpha(root, kAnimationSeconds, kHideDimmingFrom, 0.0f).setEasing(TweenEasing::easeOut);
  if (!dontdisable) tweens.enable(root, kDeactivateSeconds, false).setDelay(kDeactivateDelay);
  if (SetModal) UIDialogMessage::isModalShow = false;
}

void UIDialogBase::takePresses(bool take) {
  if (auto* dimming = get<engine::ui::Image>()) dimming->raycastTarget = take;
  if (Dialog) {
    if (auto* group = Dialog->entity().get<engine::ui::CanvasGroup>()) group->blocksRaycasts = take;
  }
}

void UIDialogBase::update() {
  if (UIDialogMessage::dontHide || UIDialogMessage::InShowing || donthideme || dontdisable) return;
  if (!world().input().backPressed()) return;
  backKeyUsedFrame = world().time().frameCount();
  _Hide();
}

}  // namespace kestrune
