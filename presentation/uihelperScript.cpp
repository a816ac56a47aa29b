#include "presentation/uihelperScript.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/util/Format.h"

namespace kestrune {

void uihelperScript::onAfterFrame() {
  const BarFill fill = barFill ? barFill() : BarFill{};
  if (engine::ui::Image* bar = health.get()) bar->setFill(fill.health);
  if (engine::ui::Image* bar = shild.get()) bar->setFill(fill.shield);
}

void uihelperScript::addkill() {
  if (!kills) return;
  // The scene starts the text as a decimal number and only this writes it; a text that is not one
  // counts as 0 rather than stopping the match.
  const int count = engine::parseInt(kills->text).valueOr(0);
  kills->text = std::to_string(count + 1);
}

}  // namespace kestrune
