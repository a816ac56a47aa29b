/*
 * Builds a menu button whose caption is read from the stored difficulty and whose listener reads
 * that store again at each press, so the store, not the button, holds the current level.
 */
#include "content/MenuDifficulty.h"

#include <string>

#include "content/DifficultyContent.h"
#include "content/UiBuilders.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace kestrune::content {
namespace {

std::string caption(Difficulty level) {
  switch (level) {
    case Difficulty::easy: return "Difficulty: Easy";
    case Difficulty::hard: return "Difficulty: Hard";
    case Difficulty::normal: break;
  }
  return "Difficulty: Normal";
}

}  // namespace

void buildDifficultyButton(engine::World& world, engine::Entity& canvas) {
  engine::World* w = &world;
  engine::ui::Button& button =
      addButton(canvas, "difficulty", caption(storedDifficulty(world.prefs())),
                {kBottomLeft, kBottomLeft, {20.0f, 170.0f}, {260.0f, 60.0f}});
  engine::Entity* label = button.entity().findChild("Text");
  const engine::Ref<engine::ui::Text> text(label ? label->get<engine::ui::Text>() : nullptr);
  button.addListener([w, text] {
    // The wrap needs the three levels to be numbered 0 to 2: a stored 2 gives (2 + 1) % 3 = 0, the
    // first again.
    const Difficulty next = Difficulty((int(storedDifficulty(w->prefs())) + 1) % 3);
    storeDifficulty(w->prefs(), next);
    if (engine::ui::Text* shown = text.get()) shown->text = caption(next);
  });
}

}  // namespace kestrune::content
