/*
 * Publishes the most recently created catalogue through a static reference and filters its
 * templates by rarity.
 */
#include "battle/roboholder.h"

#include "battle/robotController.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"

namespace kestrune {

engine::Ref<roboholder> roboholder::instance;

void roboholder::onCreate() { instance = this; }

std::vector<const engine::Template*> roboholder::getBotsWithType(robotType bottype) const {
  std::vector<const engine::Template*> found;
  for (const engine::Template* tmpl : allrobots) {
    if (!tmpl) continue;
    const robotController* stats = tmpl->stats<robotController>();
    // A template without a robotController is skipped, so the result can be empty.
    if (stats && stats->robottype == bottype) found.push_back(tmpl);
  }
  return found;
}

}  // namespace kestrune
