/*
 * Checks how copies of a template are lent out and taken back instead of being created and
 * destroyed each time. Taking hands out the copy that has been parked longest, or makes a new one
 * when none is left; giving back parks a copy under its pool, or destroys it if the pool has no
 * claim on it. The first fixture works in a bare world with a pool made on first use, the second
 * loads scenes to settle which pool is in use and what survives a load. Destruction completes in a
 * world step, so tests step before they expect a Ref to be empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/ObjectPool.h"
#include "battle/PooledCopy.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

namespace kestrune {
namespace {

using engine::Entity;
using engine::Ref;
using engine::Template;
using engine::World;

// The identity rotation; glm's constructor takes w first.
const glm::quat kNoRotation(1, 0, 0, 0);

// Stands in for a bullet: notes where it was and what its fields held when it was enabled.
struct Bullet : engine::Component {
  // Grows by one entry per enabling, so its size also tells how often the copy was enabled.
  std::vector<glm::vec3> enabledAt;
  // Runs parallel to enabledAt: entry i belongs to the same enabling in both lists.
  std::vector<float> damageWhenEnabled;
  float bulletDamage = 0;
  void onEnable() override {
    enabledAt.push_back(transform().position());
    damageWhenEnabled.push_back(bulletDamage);
  }
};

// The child sits half a unit behind the root, which lets a test see that children move along when
// a copy is parked.
Template bulletTemplate(const std::string& name = "bullet") {
  return Template(name, [](Entity& root) {
    root.add<Bullet>();
    root.createChild("trail").transform().setLocalPosition({0, 0, -0.5f});
  });
}

// The tolerance suits the parking place too: near 10000 a float can step by no less than about
// 0.001.
void expectNear(const glm::vec3& actual, const glm::vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

// A world whose pool (made on first use) has the bullet registered.
struct PoolFixture : ::testing::Test {
  // Order matters here: members are initialised as declared, and the initialiser of pool needs
  // both the world and the template to exist already.
  World world;
  Template bullet = bulletTemplate();
  ObjectPool& pool = registerBullet();

  ObjectPool& registerBullet() {
    ObjectPool& p = ObjectPool::current(world);
    // The pool keeps the address, and the address is what identifies a template, so the template
    // must stay where it is while the pool is used.
    p.templates.push_back(&bullet);
    return p;
  }
  Entity& take(const Template& tmpl, glm::vec3 at = {1, 2, 3}) { return ObjectPool::take(world, tmpl, at, kNoRotation); }
};

// Three takes with nothing parked give three different copies. Then b and a are returned in that
// order and come out in the same order, first in, first out. The next take finds the store empty
// again and makes the fourth copy, while c is still out.
TEST_F(PoolFixture, TakesWithAnEmptyStoreMakeNewCopiesAndReuseFollowsReturnOrder) {
  Entity& a = take(bullet);
  Entity& b = take(bullet);
  Entity& c = take(bullet);
  EXPECT_NE(&a, &b);
  EXPECT_NE(&b, &c);
  EXPECT_NE(&a, &c);
  EXPECT_EQ(world.findObjectsOfType<Bullet>().size(), 3u);

  ObjectPool::giveBack(world, b);
  ObjectPool::giveBack(world, a);
  EXPECT_EQ(pool.parkedCount(bullet), 2u);
  EXPECT_EQ(&take(bullet), &b) << "the first one returned comes out first";
  EXPECT_EQ(&take(bullet), &a);
  Entity& fresh = take(bullet);
  EXPECT_NE(&fresh, &a);
  EXPECT_NE(&fresh, &b);
  EXPECT_NE(&fresh, &c);
  EXPECT_EQ(world.findObjectsOfType<Bullet>().size(), 4u);
}

// The step after the return would finish any pending destruction, so a copy that is still there
// was really parked. The trail keeps its local offset of -0.5 and therefore ends up at z = 10000 -
// 0.5 = 9999.5.
TEST_F(PoolFixture, AReturnedCopyIsParkedInactiveUnderThePoolFarAway) {
  Entity& copy = take(bullet, {5, 0, 5});
  ObjectPool::giveBack(world, copy);
  world.step(0.02f);
  ASSERT_TRUE(Ref<Entity>(copy)) << "parked, not destroyed";
  EXPECT_FALSE(copy.activeSelf());
  EXPECT_FALSE(copy.get<Bullet>()->isActiveAndEnabled());
  EXPECT_EQ(copy.parent(), &pool.entity());
  expectNear(copy.transform().position(), glm::vec3(10000, 10000, 10000));
  expectNear(copy.findChild("trail")->transform().position(), glm::vec3(10000, 10000, 9999.5f));
}

// The recorded position proves the order: had the copy been enabled before it was placed, the
// second entry would hold the parking place and not (7, 0, 9). The scale of 2 shows that reuse
// resets position and rotation but leaves changes to the scale in place.
TEST_F(PoolFixture, AReusedCopyIsPlacedBeforeItIsEnabledAndDetachedFromThePool) {
  Entity& copy = take(bullet, {1, 0, 1});
  copy.transform().setLocalScale(glm::vec3(2));
  ObjectPool::giveBack(world, copy);
  // A quarter turn about the y axis carries forward from +z to +x, hence the expected (1, 0, 0)
  // below.
  const glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  Entity& again = ObjectPool::take(world, bullet, {7, 0, 9}, turned);
  ASSERT_EQ(&again, &copy);
  EXPECT_TRUE(again.activeSelf());
  EXPECT_EQ(again.parent(), nullptr);
  Bullet& behaviour = *again.get<Bullet>();
  ASSERT_EQ(behaviour.enabledAt.size(), 2u);
  expectNear(behaviour.enabledAt[1], glm::vec3(7, 0, 9));
  expectNear(again.transform().forward(), glm::vec3(1, 0, 0));
  expectNear(again.transform().localScale(), glm::vec3(2));
}

// Taking a new copy enables it inside the call, before the caller gets the reference. A handler
// for enabling therefore sees the default damage of 0 and not the 25 written afterwards, so it
// must not depend on fields that callers fill in.
TEST_F(PoolFixture, ANewCopyIsEnabledOnceAtCreationBeforeTheCallerWritesItsFields) {
  Entity& copy = take(bullet, {4, 0, 4});
  copy.get<Bullet>()->bulletDamage = 25;
  const Bullet& behaviour = *copy.get<Bullet>();
  ASSERT_EQ(behaviour.enabledAt.size(), 1u);
  expectNear(behaviour.enabledAt[0], glm::vec3(4, 0, 4));
  EXPECT_EQ(behaviour.damageWhenEnabled[0], 0.0f);
}

// Without registration a take is a plain spawn: the copy gets no PooledCopy marker, and giving it
// back destroys it. The last take shows that nothing was stored in between.
TEST_F(PoolFixture, UnregisteredTemplatesAreMadeFreshAndDestroyedOnReturn) {
  Template flash = bulletTemplate("flash");
  Entity& first = take(flash);
  Entity& second = take(flash);
  EXPECT_NE(&first, &second);
  EXPECT_EQ(first.get<PooledCopy>(), nullptr) << "nothing is remembered for it";
  Ref<Entity> gone(first);
  ObjectPool::giveBack(world, first);
  world.step(0.02f);
  EXPECT_FALSE(gone);
  EXPECT_EQ(pool.parkedCount(flash), 0u);
  EXPECT_NE(&take(flash), &second);
}

TEST_F(PoolFixture, ReturningWhatDidNotComeFromTakeDestroysIt) {
  // Each case builds its object from the fixture, so the common part can return it to the pool and
  // expect it to be gone.
  struct Case {
    const char* what;
    std::function<Entity&(PoolFixture&)> make;
  };
  // A strayed entity and a directly spawned copy never passed through take. The third did, but it
  // is already parked, and parking it a second time would let two later takes hand out the same
  // object.
  const std::vector<Case> cases = {
      {"a plain entity", [](PoolFixture& f) -> Entity& { return f.world.createEntity("stray"); }},
      {"a spawned copy of a registered template",
       [](PoolFixture& f) -> Entity& { return f.world.spawn(f.bullet, {0, 0, 0}, kNoRotation); }},
      {"a copy given back twice",
       [](PoolFixture& f) -> Entity& {
         // This first return parks the copy; the loop below makes the second one.
         Entity& copy = f.take(f.bullet);
         ObjectPool::giveBack(f.world, copy);
         return copy;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Entity& object = c.make(*this);
    // Made before the return, while the object surely exists, to observe its removal after the
    // step.
    Ref<Entity> ref(object);
    ObjectPool::giveBack(world, object);
    world.step(0.02f);
    EXPECT_FALSE(ref);
  }
}

// Parked copies can be destroyed behind the pool's back. Here a is fully removed and b is merely
// marked when the store is read, and both must be passed over, leaving c as the one usable copy.
// Afterwards c and the new copy are the two bullets left.
TEST_F(PoolFixture, DestroyedParkedCopiesAreSkippedAndDropped) {
  Entity& a = take(bullet);
  Entity& b = take(bullet);
  Entity& c = take(bullet);
  ObjectPool::giveBack(world, a);
  ObjectPool::giveBack(world, b);
  ObjectPool::giveBack(world, c);
  world.destroy(a);  // still in the store, destroyed by other means this frame
  world.step(0.02f);
  world.destroy(b);  // destroyed, not yet removed: must count as gone already
  EXPECT_EQ(pool.parkedCount(bullet), 1u);
  EXPECT_EQ(&take(bullet), &c);
  EXPECT_EQ(pool.parkedCount(bullet), 0u);
  Entity& fresh = take(bullet);
  EXPECT_NE(&fresh, &c);
  world.step(0.02f);
  EXPECT_EQ(world.findObjectsOfType<Bullet>().size(), 2u);
}

TEST_F(PoolFixture, ACopyStaysAtItsPlaceUntilGivenBackAgain) {
  // Many rounds through one store keep reuse order and never lose a copy.
  std::vector<Entity*> out;
  // All five are taken before the first return, so the store is empty at the start and new copies
  // are not needed later.
  for (int i = 0; i < 5; ++i) out.push_back(&take(bullet));
  for (int round = 0; round < 40; ++round) {
    Entity* first = out.front();
    out.erase(out.begin());
    ObjectPool::giveBack(world, *first);
    Entity& next = take(bullet);
    // The store holds just the copy returned a line earlier, so the take must hand that one back;
    // in 40 rounds every one of the five goes round eight times.
    EXPECT_EQ(&next, first);
    out.push_back(&next);
  }
  EXPECT_EQ(world.findObjectsOfType<Bullet>(true).size(), 5u);
}

// ---- which pool is in use ---------------------------------------------------------------------

struct Scenes : ::testing::Test {
  World world;
  Template bullet = bulletTemplate();
  // Read when a scene is built, not when it is registered, so set it before the load it should
  // affect.
  bool placePool = false;

  // Registers two scenes that differ in index and name alone, then loads the first. Two are needed
  // so that a test can leave one scene for another. The build step captures this, so the fixture
  // must outlive the world's use of it.
  void SetUp() override {
    for (int index : {1, 2}) {
      world.registerScene({index, "scene" + std::to_string(index), [this](engine::SceneBuild& build) {
                             build.step([this](World& w) {
                               w.createEntity("ground");
                               if (placePool) w.createEntity("placed pool").add<ObjectPool>().templates = {&bullet};
                             });
                           }});
    }
    world.loadSceneNow(1);
  }
};

// Follows three copies through a load: one reused and out again, one still parked, one never
// returned. None may survive, although the pool and its registrations do. The reused copy is the
// delicate case, since it spent time under the kept pool and would otherwise stay with it.
TEST_F(Scenes, APoolMadeOnFirstUseSurvivesSceneLoadsAndEmptiesItsStores) {
  ObjectPool& pool = ObjectPool::current(world);
  EXPECT_TRUE(pool.keptAcrossLoads());
  pool.templates.push_back(&bullet);
  Entity& parked = ObjectPool::take(world, bullet, {1, 0, 1}, kNoRotation);
  Entity& reused = ObjectPool::take(world, bullet, {2, 0, 2}, kNoRotation);
  Entity& spawnedOut = ObjectPool::take(world, bullet, {3, 0, 3}, kNoRotation);
  ObjectPool::giveBack(world, parked);
  ObjectPool::giveBack(world, reused);
  // The copy named parked was returned first, so it comes out first and reused remains in the
  // store.
  ASSERT_EQ(&ObjectPool::take(world, bullet, {4, 0, 4}, kNoRotation), &parked);  // out, in the kept scene
  Ref<ObjectPool> poolRef(pool);
  // Taken before the load, since the plain references may point to destroyed objects afterwards.
  Ref<Entity> parkedRef(parked), reusedRef(reused), spawnedRef(spawnedOut);

  world.loadSceneNow(2);
  world.step(0.02f);
  ASSERT_TRUE(poolRef);
  EXPECT_EQ(&ObjectPool::current(world), &pool);
  EXPECT_TRUE(pool.isRegistered(bullet));
  EXPECT_FALSE(parkedRef) << "a copy reused from the kept pool must not run on in the next scene";
  EXPECT_FALSE(reusedRef) << "parked copies of the last scene are dropped";
  EXPECT_FALSE(spawnedRef) << "a new copy belonged to the scene it was made in";
  EXPECT_EQ(pool.parkedCount(bullet), 0u);
  Entity& next = ObjectPool::take(world, bullet, {5, 0, 5}, kNoRotation);
  EXPECT_EQ(next.scene(), world.activeScene());
}

// The fixture's pool template list already holds the bullet, so the copy is parked under the
// placed pool and not destroyed on return. No pool is asked for before the load, so there is no
// kept one to compete with.
TEST_F(Scenes, APoolPlacedInTheSceneIsTheOneInUse) {
  placePool = true;
  world.loadSceneNow(2);
  Entity* placed = world.findByName("placed pool");
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(&ObjectPool::current(world), placed->get<ObjectPool>());
  Entity& copy = ObjectPool::take(world, bullet, {1, 0, 1}, kNoRotation);
  ObjectPool::giveBack(world, copy);
  EXPECT_EQ(copy.parent(), placed);
}

// Two pools exist side by side after the load. The placed one answers to current, yet a copy
// returns to the pool that handed it out, which both counts confirm: 1 in the kept pool, 0 in the
// placed one.
TEST_F(Scenes, APlacedPoolTakesOverFromAKeptOneAndCopiesGoBackWhereTheyCameFrom) {
  ObjectPool& kept = ObjectPool::current(world);
  kept.templates.push_back(&bullet);
  placePool = true;
  world.loadSceneNow(2);
  ObjectPool* placed = world.findByName("placed pool")->get<ObjectPool>();
  EXPECT_EQ(&ObjectPool::current(world), placed);

  // A copy handed out by the kept pool still goes back to it, not to the pool now in use.
  Entity& fromKept = kept.take(bullet, {1, 0, 1}, kNoRotation);
  ObjectPool::giveBack(world, fromKept);
  EXPECT_EQ(fromKept.parent(), &kept.entity());
  EXPECT_EQ(kept.parkedCount(bullet), 1u);
  EXPECT_EQ(placed->parkedCount(bullet), 0u);

  // The placed pool goes with its scene; the kept one is in use again, not a second new one.
  placePool = false;
  // Loading a scene without a pool removes the placed one. The kept pool must be found again; a
  // count of 2 would mean that another had been made next to it.
  world.loadSceneNow(1);
  world.step(0.02f);
  EXPECT_EQ(&ObjectPool::current(world), &kept);
  EXPECT_EQ(world.findObjectsOfType<ObjectPool>(true).size(), 1u);
}

// The pool in use is looked up per world and not held in one global place: after the second world
// has made its own, the first still gets the same pool as before.
TEST(ObjectPoolWorlds, EachWorldUsesItsOwnPool) {
  World first;
  ObjectPool& a = ObjectPool::current(first);
  World second;
  ObjectPool& b = ObjectPool::current(second);
  EXPECT_NE(&a, &b);
  EXPECT_EQ(&ObjectPool::current(first), &a);
  EXPECT_EQ(b.entity().world(), &second);
}

}  // namespace
}  // namespace kestrune
