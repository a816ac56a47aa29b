/*
 * Checks three small front-end components: a builder that places prefab copies in rings, a
 * frame-rate display and the start of the advertising service. They do their work inside
 * world.step(), so the tests create the component, fill in its public fields and then step. Copies
 * are recognised by the template they came from, and the advertising state is read from the
 * service that belongs to the world.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/system/Advertising.h"
#include "engine/ui/Text.h"
#include "frontend/adsinit.h"
#include "frontend/showfps.h"
#include "frontend/testbuilder.h"

namespace kestrune::testing {
namespace {

using engine::Entity;
using engine::World;

// Returns the positions of the prefab's copies in the order the world lists its entities, which
// the ring-order test relies on. Rounding comes before the conversion because that truncates:
// 1.9999 would become 1.
std::vector<glm::ivec3> placements(const World& world, const engine::Template& prefab) {
  std::vector<glm::ivec3> result;
  for (const auto& e : world.entities()) {
    if (e->sourceTemplate() == &prefab) result.push_back(glm::ivec3(glm::round(e->transform().position())));
  }
  return result;
}

// The first three fields go into the builder; the last two are the copies expected and what should
// be left in gridcount.
struct GridCase {
  int rings;
  int budget;
  int cellSize;
  size_t placed;
  int budgetLeft;
};

class TestBuilder : public ::testing::Test {
 protected:
  // Declared before world and so destroyed after it: spawned copies and the builder point to this
  // template.
  engine::Template cube{"Cube", [](Entity&) {}};
  World world;
  testbuilder& build(const GridCase& c) {
    Entity& holder = world.createEntity("Builder");
    auto& builder = holder.add<testbuilder>();
    builder.prefab = &cube;
    builder.gridlengh = c.rings;
    builder.gridcount = c.budget;
    builder.gridsize = c.cellSize;
    // Placement happens in this step, so the fields must be set before it. The expected values in
    // c are left for the caller to check.
    world.step(0.02f);
    return builder;
  }
};

TEST_F(TestBuilder, DefaultsPlaceFourCopiesInRingOrder) {
  Entity& holder = world.createEntity("Builder");
  auto& builder = holder.add<testbuilder>();
  EXPECT_EQ(builder.gridlengh, 4);
  EXPECT_EQ(builder.gridcount, 4);
  EXPECT_EQ(builder.gridsize, 2);
  builder.prefab = &cube;
  world.step(0.02f);
  // Cells lie gridsize = 2 units apart, and the walk goes from the centre round the first corner.
  EXPECT_EQ(placements(world, cube), (std::vector<glm::ivec3>{{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}}));
}

TEST_F(TestBuilder, ThreeFullRingsCoverTheSquareOnce) {
  testbuilder& builder = build({3, 100, 1, 25, 74});
  const std::vector<glm::ivec3> cells = placements(world, cube);
  // Three rings reach two cells out from the centre, a square of 5 * 5.
  ASSERT_EQ(cells.size(), 25u);
  std::set<std::pair<int, int>> unique;
  for (const glm::ivec3& c : cells) {
    EXPECT_EQ(c.y, 0);
    EXPECT_LE(std::abs(c.x), 2);
    EXPECT_LE(std::abs(c.z), 2);
    unique.insert({c.x, c.z});
  }
  EXPECT_EQ(unique.size(), 25u) << "each cell once";
  // 26 attempts for 25 copies: the budget pays for attempts, including one that places nothing.
  EXPECT_EQ(builder.gridcount, 74) << "2 + 4 * 3 * 2 attempts";
}

TEST_F(TestBuilder, BudgetAndSizeEdges) {
  // A negative budget places nothing and stays as it is, while a budget of 0 still allows one
  // attempt and ends at -1. One ring costs two attempts for one copy, and two rings cost 10.
  for (const GridCase& c : {GridCase{0, 100, 2, 0, 100}, GridCase{3, -1, 2, 0, -1}, GridCase{1, 100, 2, 1, 98},
                            GridCase{2, 100, 0, 6, 90}, GridCase{5, 0, 2, 1, -1}}) {
    // A world per case, or placements() would also count the copies of earlier cases.
    World fresh;
    Entity& holder = fresh.createEntity("Builder");
    auto& builder = holder.add<testbuilder>();
    builder.prefab = &cube;
    builder.gridlengh = c.rings;
    builder.gridcount = c.budget;
    builder.gridsize = c.cellSize;
    fresh.step(0.02f);
    EXPECT_EQ(placements(fresh, cube).size(), c.placed) << c.rings << " rings, budget " << c.budget << ", size " << c.cellSize;
    EXPECT_EQ(builder.gridcount, c.budgetLeft) << c.rings << " rings, budget " << c.budget;
  }
}

TEST(ShowFps, StoresTheRoundedRateOfTheLatestFrame) {
  World world;
  Entity& holder = world.createEntity("Fps");
  auto& text = holder.add<engine::ui::Text>();
  text.text = "fps";
  auto& fps = holder.add<showfps>();
  fps.mytext = &text;
  world.step(1.0f / 60.0f);
  EXPECT_EQ(text.text, "") << "cleared before the first frame";
  EXPECT_EQ(fps.fpssave, 60);
  // The rate is the rounded inverse of the frame time: 1 / 0.024 = 41.67 gives 42.
  for (const auto& [frame, rate] : std::vector<std::pair<float, int>>{{0.04f, 25}, {0.024f, 42}, {1.0f / 30.0f, 30}}) {
    world.step(frame);
    EXPECT_EQ(fps.fpssave, rate) << frame;
  }
  // Steps save the rate in fpssave; showtext() writes the latest one into the text.
  fps.showtext();
  EXPECT_EQ(text.text, "30");
  world.time().setTimeScale(0);  // a paused game still draws frames
  world.step(0.05f);
  // 1 / 0.05, so the rate comes from the unscaled frame time.
  EXPECT_EQ(fps.fpssave, 20);
}

TEST(AdsInit, InitialisesTheServiceOnceWithTheGameIdAndTestModeOff) {
  World world;
  world.registerScene({1, "menu", [](engine::SceneBuild& b) {
                         // Runs on each load of the scene, so the second load brings a new adsinit
                         // that meets a service already initialised.
                         b.step([](World& w) { w.createEntity("Ads").add<adsinit>().googleGameID = "3141592"; });
                       }});
  world.loadSceneNow(1);
  world.step(0.02f);
  auto& ads = engine::system::Advertising::of(world);
  EXPECT_TRUE(ads.isInitialized());
  EXPECT_EQ(ads.gameId(), "3141592");
  EXPECT_FALSE(ads.testMode());
  EXPECT_EQ(ads.initializeCalls(), 1);
  world.loadSceneNow(1);  // a second start of the scene
  world.step(0.02f);
  EXPECT_EQ(ads.initializeCalls(), 1) << "already initialised: nothing";
}

TEST(AdsInit, LeavesAnUnsupportedServiceAlone) {
  World world;
  // Set before the step in which adsinit would call the service.
  engine::system::Advertising::of(world).supported = false;
  world.createEntity("Ads").add<adsinit>().googleGameID = "3141592";
  world.step(0.02f);
  EXPECT_FALSE(engine::system::Advertising::of(world).isInitialized());
  EXPECT_EQ(engine::system::Advertising::of(world).initializeCalls(), 0);
}

}  // namespace
}  // namespace kestrune::testing
