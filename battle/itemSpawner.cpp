/*
 * Everything is placed once, in the first frame: supply items first, then capture points from the
 * rarest robots to the common ones. Each point is spawned before its robot is chosen, then
 * rarityAt gives the rarity for its index and roboholder the templates to draw from.
 * roboholder::instance must be set by then, or every point is removed again.
 */
#include "battle/itemSpawner.h"

#include <string>
#include <vector>

#include "battle/roboholder.h"
#include "battle/robotGetter.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/util/Log.h"
#include "engine/util/Random.h"

namespace kestrune {

void itemSpawner::onFirstFrame() {
  engine::World& w = world();
  const glm::quat rotation = transform().rotation();
  if (item) {
    for (int i = 0; i < itemNumber; ++i) w.spawn(*item, randomArenaPoint(), rotation);
  }
  const int total = itemBotLegendary + itemBotEpic + itemBotRare + itemBotCommon;
  if (!itembot) return;
  for (int i = 0; i < total; ++i) {
    engine::Entity& point = w.spawn(*itembot, randomArenaPoint(), rotation);
    const robotType rarity = rarityAt(i);
    const std::vector<const engine::Template*> candidates =
        roboholder::instance ? roboholder::instance->getBotsWithType(rarity) : std::vector<const engine::Template*>{};
    robotGetter* getter = point.get<robotGetter>();
    if (candidates.empty() || !getter) {
      // A point without a robot would stand empty for the whole match: leave it out.
      engine::log::error("itemSpawner: no robot template of rarity " + std::to_string(int(rarity)));
      w.destroy(point);
      // The index moves on, so a rarity without templates means fewer points, not more of another
      // rarity.
      continue;
    }
    getter->makebot(candidates[size_t(w.random().range(0, int(candidates.size())))]);
  }
}

// The counts act as running limits. With 2, 4, 6 and 8, indexes 0-1 are legendary, 2-5 epic, 6-11
// rare and 12-19 common.
robotType itemSpawner::rarityAt(int index) const {
  if (index < itemBotLegendary) return robotType::legendary;
  if (index < itemBotLegendary + itemBotEpic) return robotType::epic;
  if (index < itemBotLegendary + itemBotEpic + itemBotRare) return robotType::rare;
  return robotType::common;
}

glm::vec3 itemSpawner::randomArenaPoint() {
  engine::Random& random = world().random();
  const int a = random.range(0, kArenaCells);
  const int b = random.range(0, kArenaCells);
  if (const engine::NavigationSystem* nav = world().system<engine::NavigationSystem>()) {
    if (auto point = nav->nearestPoint(glm::vec3(float(a), kQueryHeight, float(b)), kQueryDistance)) return *point;
  }
  // Reached when there is no navigation system or no mesh point within the query distance.
  return kFallbackPoint;
}

}  // namespace kestrune
