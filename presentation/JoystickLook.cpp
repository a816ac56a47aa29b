/*
 * Places and fades a joystick's two pictures from its state after each frame's input, changing
 * nothing unless the stick, both entities and their layouts are all there.
 */
#include "presentation/JoystickLook.h"

#include "engine/core/Entity.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectLayout.h"

namespace kestrune {
namespace {

void setAlpha(engine::Entity& e, float alpha) {
  if (auto* image = e.get<engine::ui::Image>()) image->color.a = alpha;
}

}  // namespace

void JoystickLook::onAfterFrame() {
  const engine::ui::Joystick* stick = joystick.get();
  engine::Entity* baseEntity = base.get();
  engine::Entity* knobEntity = knob.get();
  const auto* area = stick ? stick->get<engine::ui::RectLayout>() : nullptr;
  if (!area || !baseEntity || !knobEntity) return;
  auto* baseRect = baseEntity->get<engine::ui::RectLayout>();
  auto* knobRect = knobEntity->get<engine::ui::RectLayout>();
  if (!baseRect || !knobRect) return;
  // The joystick reports its base in canvas units; the children are placed from the area's corner.
  const glm::vec2 centre = stick->pressed() ? stick->baseCenter() - area->worldRect().min : restPosition;
  baseRect->setAnchoredPosition(centre);
  // With radius 90, a value of (0.5, 0) puts the knob 45 units right of the base centre.
  knobRect->setAnchoredPosition(centre + stick->value() * radius);
  // A deflection without a press also counts as active: both pictures turn opaque while the base
  // stays at restPosition.
  const bool active = stick->pressed() || stick->value() != glm::vec2(0.0f);
  setAlpha(*baseEntity, active ? 1.0f : idleAlpha);
  setAlpha(*knobEntity, active ? 1.0f : idleAlpha);
}

}  // namespace kestrune
