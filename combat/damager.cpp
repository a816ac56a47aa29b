/*
 * Shows one damage number by reusing a single text, which ShowDamage fills and places and onFrame
 * fades.
 */
#include "combat/damager.h"

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"

namespace kestrune {

engine::Ref<damager> damager::ins;

void damager::onFirstFrame() {
  if (engine::ui::Text* text = dmtext.get()) text->text.clear();
}

void damager::ShowDamage(const glm::vec3& pos, const std::string& showtext, const glm::vec4& color) {
  if (engine::ui::Text* text = dmtext.get()) {
    text->text = showtext;
    // The new colour also restores alpha and so restarts the fade: alpha 1 at hidespeed 0.5 lasts
    // two seconds.
    text->color = color;
  }
  transform().setPosition(pos);
}

void damager::onFrame() {
  engine::ui::Text* text = dmtext.get();
  if (!text || text->color.a <= 0) return;
  // May end a little below zero; fading stops there.
  text->color.a -= hidespeed * world().time().delta();
}

}  // namespace kestrune
