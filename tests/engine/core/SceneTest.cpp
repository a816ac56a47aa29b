/*
 * Builds entities from templates and from registered scenes and checks what is shared, when
 * callbacks run and when a swap happens. A template runs its build function once for a prototype,
 * whose components get no onCreate, and each spawn yields a separate tree. The scene tests share a
 * fixture with three scenes whose entities write to a journal. A requested load takes effect as a
 * step ends, an immediate one before the call returns, and a background one is spread over several
 * steps; entities marked to be kept survive the swap.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"

namespace engine::testing {
namespace {

struct Stats : Component {
  int hitPoints = 0;
  // Tells a spawned copy from a prototype, where onCreate must not have run.
  bool created = false;
  void onCreate() override { created = true; }
};

Template makeRobotTemplate() {
  return Template("robot", [](Entity& root) {
    root.setTag("robot");
    root.add<Stats>().hitPoints = 150;
    Entity& turret = root.createChild("turret");
    turret.transform().setLocalPosition({0, 1, 0});
  });
}

TEST(Template, SpawnBuildsAFreshTreeAtThePlace) {
  World world;
  Template robot = makeRobotTemplate();
  // glm::quat takes w first, so (1, 0, 0, 0) is no rotation.
  Entity& a = world.spawn(robot, {5, 0, 5}, glm::quat(1, 0, 0, 0));
  Entity& b = world.spawn(robot, {9, 0, 9}, glm::quat(1, 0, 0, 0));
  EXPECT_NE(&a, &b);
  EXPECT_EQ(a.sourceTemplate(), &robot);
  ASSERT_NE(a.findChild("turret"), nullptr);
  EXPECT_NEAR(a.findChild("turret")->transform().position().y, 1.0f, 1e-6f);
  EXPECT_NEAR(b.transform().position().x, 9.0f, 1e-6f);
  EXPECT_TRUE(a.get<Stats>()->created);
  a.get<Stats>()->hitPoints = 1;
  EXPECT_EQ(b.get<Stats>()->hitPoints, 150) << "copies share nothing";
}

TEST(Template, PrototypeIsBuiltOnceAndNeverCalledBack) {
  int builds = 0;
  Template counted("counted", [&](Entity& root) {
    ++builds;
    root.add<Stats>().hitPoints = 70;
  });
  EXPECT_EQ(builds, 0) << "built lazily";
  // The first request for stats builds the prototype and the second reuses it, so builds ends at
  // 1.
  EXPECT_EQ(counted.stats<Stats>()->hitPoints, 70);
  EXPECT_EQ(counted.stats<Stats>()->hitPoints, 70);
  EXPECT_EQ(builds, 1);
  EXPECT_FALSE(counted.stats<Stats>()->created);
  EXPECT_TRUE(counted.prototype().isPrototype());
}

TEST(Template, SpawnUnderParentUsesWorldPlacement) {
  World world;
  Template robot = makeRobotTemplate();
  Entity& holder = world.createEntity("holder");
  holder.transform().setPosition({100, 0, 0});
  Entity& copy = world.spawn(robot, {1, 2, 3}, glm::quat(1, 0, 0, 0), &holder);
  EXPECT_EQ(copy.parent(), &holder);
  // The place is in world space: taken as local to the holder it would give (101, 2, 3), so the
  // local position has to be (-99, 2, 3).
  EXPECT_NEAR(glm::distance(copy.transform().position(), glm::vec3(1, 2, 3)), 0.0f, 1e-5f);
}

class SceneFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int index = 0; index < 3; ++index) {
      // The loop counters are captured by value because the build functions run long after the
      // loops end. Scene 1 makes "s1.0" to "s1.3", one entity per step, which lets a background
      // load spread the work.
      world.registerScene({index, "scene" + std::to_string(index), [this, index](SceneBuild& build) {
                             for (int s = 0; s < 4; ++s) {
                               build.step([this, index, s](World& w) {
                                 Entity& e = w.createEntity("s" + std::to_string(index) + "." + std::to_string(s));
                                 e.add<Recorder>(journal, e.name());
                               });
                             }
                           }});
    }
  }
  Journal journal;  // outlives the world, whose entities write to it while it shuts down
  World world;
};

TEST_F(SceneFixture, LoadSwapsAtFrameEndAndKeepsMarkedEntities) {
  world.loadSceneNow(0);
  EXPECT_EQ(world.activeSceneIndex(), 0);
  Entity& kept = world.createEntity("kept");
  world.keepAcrossLoads(kept);
  Ref<Entity> keptRef(kept);
  Ref<Entity> dropped(world.findByName("s0.0"));
  // Without this, a failed lookup would leave the ref unset and the later check would pass for
  // nothing.
  ASSERT_TRUE(dropped);

  world.loadScene(1);
  EXPECT_EQ(world.activeSceneIndex(), 0) << "the swap waits for the end of the frame";
  world.step(0.02f);
  EXPECT_EQ(world.activeSceneIndex(), 1);
  EXPECT_FALSE(dropped);
  EXPECT_TRUE(keptRef);
  EXPECT_NE(world.findByName("s1.3"), nullptr);
  EXPECT_NE(std::find(journal.begin(), journal.end(), "s0.0.destroy"), journal.end());
}

TEST_F(SceneFixture, LoadByNameAndUnknownScene) {
  world.loadScene("scene2");
  world.step(0.02f);
  EXPECT_EQ(world.activeSceneIndex(), 2);
  // Neither this index nor the name below is registered, so both requests must leave scene 2 in
  // place.
  world.loadScene(7);
  world.loadScene("nowhere");
  world.step(0.02f);
  EXPECT_EQ(world.activeSceneIndex(), 2);
}

TEST_F(SceneFixture, BackgroundLoadReportsProgressAndNotifies) {
  world.loadSceneNow(0);
  struct Listener : Component {
    std::vector<int> loaded;
  };
  Entity& listenerEntity = world.createEntity("listener");
  // The callback holds a reference to the listener, which therefore has to live through the swap.
  world.keepAcrossLoads(listenerEntity);
  auto& listener = listenerEntity.add<Listener>();
  world.onSceneLoaded(listener, [&listener](const Scene& scene) { listener.loaded.push_back(scene.buildIndex()); });

  auto load = world.loadSceneAsync(2);
  std::vector<float> progress{load->progress()};
  while (!load->isDone()) {
    world.step(0.02f);
    progress.push_back(load->progress());
    // Checked after each step: the new scene becomes active in the very step that reports the load
    // done, not earlier.
    EXPECT_EQ(world.activeSceneIndex() == 2, load->isDone());
    // Ends the test if the load never finishes, instead of looping forever.
    ASSERT_LT(progress.size(), 20u);
  }
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.front(), 0.0f);
  EXPECT_EQ(progress.back(), 1.0f);
  // One reading before the first step plus at least three steps.
  EXPECT_GE(progress.size(), 4u) << "built over several frames";
  EXPECT_EQ(listener.loaded, std::vector<int>{2});
  // Entities built in the background stay silent until the scene is activated.
  auto firstCreate = std::find(journal.begin(), journal.end(), "s2.0.create");
  auto oldDestroy = std::find(journal.begin(), journal.end(), "s0.0.destroy");
  // A missing entry would be end(), which lies after any found entry and would let the order check
  // pass.
  ASSERT_NE(firstCreate, journal.end());
  EXPECT_LT(oldDestroy, firstCreate) << "the old scene leaves before the new one wakes";
}

}  // namespace
}  // namespace engine::testing
