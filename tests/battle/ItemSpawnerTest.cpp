// The supply spawner: counts, rarity order, points on the navigation mesh and the fallback.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/itemSpawner.h"
#include "battle/roboholder.h"
#include "battle/robotGetter.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/math/MathUtil.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/util/Log.h"
#include "tests/battle/SupplyFixture.h"

namespace kestrune::testing {
namespace {

// Gives the spawner a catalogue of eight robots, two of each rarity, added from common to
// legendary. Tests rely on that order: indices 6 and 7 are the legendary ones, and names such as
// "r0-1" carry the rarity number first.
class ItemSpawner : public SupplyFixture {
 protected:
  void SetUp() override {
    SupplyFixture::SetUp();
    holder = &world.createEntity("roboholder").add<roboholder>();
    for (robotType rarity : {robotType::common, robotType::rare, robotType::epic, robotType::legendary}) {
      for (int i = 0; i < 2; ++i) {
        holder->allrobots.push_back(
            &botTemplate({.rarity = rarity, .name = "r" + std::to_string(int(rarity)) + "-" + std::to_string(i)}));
      }
    }
  }

  // Gives the world a navigation mesh over a flat square from 0 to 200 on both axes. Call it
  // before the first step, as the spawner looks for its points then; a test that skips it gets the
  // fallback point.
  void bakeArena() {
    engine::nav::NavGeometry ground;
    ground.addGround(0, 0, 200, 200);
    engine::nav::NavBakeSettings coarse;
    coarse.cellSize = 1.0f;  // the flat square needs no detail
    const engine::Result<void> baked = world.ensureSystem<engine::NavigationSystem>().bake(ground, coarse);
    ASSERT_TRUE(baked) << baked.error();
  }

  // Creates a spawner with explicit counts. Nothing is placed yet: that happens in the next world
  // step, so a test can still turn the spawner or read rarityAt first.
  itemSpawner& makeSpawner(int items, int legendary, int epic, int rare, int common) {
    itemSpawner& s = world.createEntity("itemSpawner").add<itemSpawner>();
    s.item = &content::itemTemplate();
    s.itembot = &content::capturePointTemplate();
    s.itemNumber = items;
    s.itemBotLegendary = legendary;
    s.itemBotEpic = epic;
    s.itemBotRare = rare;
    s.itemBotCommon = common;
    return s;
  }

  // Rarity of each placed supply robot, in the order the points were made.
  std::vector<robotType> placedRarities() const {
    std::vector<robotType> out;
    for (robotGetter* point : world.findObjectsOfType<robotGetter>()) {
      // A capture point without a robot is passed over here, so tests that care about empty points
      // count the robotGetter objects as well.
      if (point->itembot) out.push_back(point->itembot->get<robotController>()->robottype);
    }
    return out;
  }

  // Owned by the world; kept so that a test can remove templates from the catalogue before the
  // spawner runs.
  roboholder* holder = nullptr;
};

// The four counts and itemNumber are left untouched, which makes this the check of the spawner's
// own defaults; just the two templates are supplied, as they have none to fall back on here.
TEST_F(ItemSpawner, DefaultsStockFortyItemsAndTwentySupplyRobotsOnTheMesh) {
  bakeArena();
  itemSpawner& s = world.createEntity("itemSpawner").add<itemSpawner>();
  s.item = &content::itemTemplate();
  s.itembot = &content::capturePointTemplate();
  world.step(kFrame);
  const std::vector<engine::Entity*> items = world.findAllWithTag("item");
  const std::vector<engine::Entity*> idle = world.findAllWithTag("itembot");
  EXPECT_EQ(items.size(), 40u);
  EXPECT_EQ(idle.size(), 20u);
  std::vector<robotType> expected;
  // Builds the expected order from the default counts: 2 legendary, then 4 epic, 6 rare and 8
  // common, 20 in all.
  for (auto [rarity, n] : {std::pair{robotType::legendary, 2}, {robotType::epic, 4}, {robotType::rare, 6}, {robotType::common, 8}}) {
    expected.insert(expected.end(), size_t(n), rarity);
  }
  EXPECT_EQ(placedRarities(), expected);
  for (const engine::Entity* e : items) {
    const glm::vec3 p = e->transform().position();
    // The mesh's nearest point to (a, 15, b) over flat ground is (a, 0, b) with whole a and b.
    EXPECT_NEAR(p.y, 0.0f, 0.3f);
    EXPECT_GE(p.x, 0.0f);
    EXPECT_LT(p.x, 200.0f);
    EXPECT_NEAR(p.x, std::round(p.x), 0.05f) << p.x;
    EXPECT_NEAR(p.z, std::round(p.z), 0.05f) << p.z;
  }
  for (robotGetter* point : world.findObjectsOfType<robotGetter>()) {
    // The idle robot stands on its point.
    EXPECT_LT(glm::distance(point->transform().position(), point->itembot->transform().position()), 1e-4f);
    EXPECT_EQ(point->itembot->get<robotController>()->botstate, robotState::non);
  }
}

// The four counts handed to the spawner and the full order of rarities they should give.
struct RarityCase {
  int legendary, epic, rare, common;
  std::vector<robotType> sequence;
};

class RarityOrder : public ItemSpawner, public ::testing::WithParamInterface<RarityCase> {};

// Checks the rule twice: through rarityAt, which needs no placed objects, and through the robots
// really placed in the next frame. If the two disagreed, the fault would lie in the placing and
// not in the order.
TEST_P(RarityOrder, FollowsThePositionInTheSequence) {
  const RarityCase& c = GetParam();
  bakeArena();
  itemSpawner& s = makeSpawner(0, c.legendary, c.epic, c.rare, c.common);
  for (int i = 0; i < int(c.sequence.size()); ++i) EXPECT_EQ(s.rarityAt(i), c.sequence[size_t(i)]) << i;
  world.step(kFrame);
  EXPECT_EQ(placedRarities(), c.sequence);
  EXPECT_EQ(world.findAllWithTag("itembot").size(), c.sequence.size());
  EXPECT_TRUE(world.findAllWithTag("item").empty()) << "itemNumber 0 places no items";
}

using T = robotType;
// Counts are used up from the rarest down, and a zero is skipped. With 1, 0, 2, 1 position 0 is
// legendary, 1 and 2 are rare and 3 is common. All zeros must give an empty sequence and place
// nothing.
INSTANTIATE_TEST_SUITE_P(Counts, RarityOrder,
                         ::testing::Values(RarityCase{1, 0, 2, 1, {T::legendary, T::rare, T::rare, T::common}},
                                           RarityCase{0, 0, 0, 0, {}},
                                           RarityCase{0, 1, 0, 2, {T::epic, T::common, T::common}},
                                           RarityCase{2, 1, 0, 0, {T::legendary, T::legendary, T::epic}}));

// Twelve draws from two common templates give both a fair chance to turn up; the set folds
// repeats, so a robot of another rarity would show as an extra name.
TEST_F(ItemSpawner, SupplyRobotsAreChosenFromTheirRarityOnly) {
  bakeArena();
  makeSpawner(0, 0, 0, 0, 12);
  world.step(kFrame);
  std::set<std::string> names;
  for (engine::Entity* e : world.findAllWithTag("itembot")) names.insert(e->get<robotController>()->robotName);
  EXPECT_EQ(names, (std::set<std::string>{"r0-0", "r0-1"})) << "both common templates are drawn, nothing else";
}

// Three items and one epic robot make four objects, all on the same spot. That spot, x = 290, lies
// outside the 200 by 200 ground of the other tests, so it cannot be mistaken for a point on their
// mesh.
TEST_F(ItemSpawner, WithoutAMeshEverythingGoesToTheFallbackPoint) {
  makeSpawner(3, 0, 1, 0, 0);
  world.step(kFrame);
  std::vector<engine::Entity*> placed = world.findAllWithTag("item");
  const std::vector<engine::Entity*> idle = world.findAllWithTag("itembot");
  placed.insert(placed.end(), idle.begin(), idle.end());
  ASSERT_EQ(placed.size(), 4u);
  for (const engine::Entity* e : placed) {
    EXPECT_LT(glm::distance(e->transform().position(), glm::vec3(290, 15, 200)), 1e-4f);
  }
}

// The legendary robot comes first in the order and cannot be found, yet the epic one after it must
// still be placed. The missing one is reported in the log and leaves no capture point behind.
TEST_F(ItemSpawner, ARarityMissingFromTheCatalogueLeavesNoEmptyPoint) {
  bakeArena();
  holder->allrobots.erase(holder->allrobots.begin() + 6, holder->allrobots.end());  // no legendary
  // Must exist before the step, since the message is written while the spawner places its robots.
  engine::log::Capture log;
  makeSpawner(0, 1, 1, 0, 0);
  world.steps(2, kFrame);
  EXPECT_EQ(placedRarities(), std::vector<robotType>{robotType::epic});
  EXPECT_EQ(world.findObjectsOfType<robotGetter>().size(), 1u);
  EXPECT_TRUE(log.contains("no robot template of rarity 3"));
}

TEST_F(ItemSpawner, SpawnedObjectsTakeTheSpawnersRotation) {
  bakeArena();
  itemSpawner& s = makeSpawner(2, 0, 0, 0, 1);
  const glm::quat turned = engine::math::euler(0, 90, 0);
  // Set before the step, because the rotation is read when the objects are spawned.
  s.transform().setRotation(turned);
  world.step(kFrame);
  for (engine::Entity* e : world.findAllWithTag("item")) {
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared: 1 means equal, whichever sign came out.
    EXPECT_NEAR(std::abs(glm::dot(e->transform().rotation(), turned)), 1.0f, 1e-5f);
  }
  for (engine::Entity* e : world.findAllWithTag("itembot")) {
    EXPECT_NEAR(std::abs(glm::dot(e->transform().rotation(), turned)), 1.0f, 1e-5f);
  }
}

}  // namespace
}  // namespace kestrune::testing
