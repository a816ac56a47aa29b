/*
 * Destroys entities, components and whole worlds and checks that every Ref to them then reads as
 * unset, even when new objects are made afterwards. The lookup tests search by tag and by
 * component type, and show that inactive entities and those being destroyed drop out of tag
 * searches. The last test moves a parent and detaches its child to check the child's world
 * position. Destruction has two stages: tag searches skip an entity as soon as destroy is called,
 * while a Ref stays set until the step that ends the frame.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/core/Entity.h"

namespace engine::testing {
namespace {

// Empty on purpose: the tests need a component type to search for, not its behaviour.
struct Marker : Component {};

TEST(Ref, ReadsUnsetOnceTargetIsDestroyedAtFrameEnd) {
  World world;
  Entity& entity = world.createEntity("target");
  Marker& marker = entity.add<Marker>();
  Ref<Entity> entityRef(entity);
  Ref<Marker> markerRef(marker);
  // Converted from the typed ref, so it must lose its target along with it.
  Ref<Component> baseRef = markerRef;

  world.destroy(entity);
  EXPECT_TRUE(entityRef) << "destroy takes effect at the end of the frame";
  world.step(0.02f);
  EXPECT_FALSE(entityRef);
  EXPECT_FALSE(markerRef);
  EXPECT_FALSE(baseRef);
  EXPECT_EQ(markerRef.get(), nullptr);
  EXPECT_TRUE(markerRef == nullptr);
  // Stays true although get() is null: losing the target does not erase that there was one.
  EXPECT_TRUE(markerRef.wasSet());
}

TEST(Ref, ReusedSlotDoesNotRevive) {
  World world;
  Ref<Entity> stale;
  {
    Entity& first = world.createEntity("first");
    stale = first;
    world.destroy(first);
    world.step(0.02f);
  }
  // New objects may take the freed slot; the old generation must still read as unset.
  for (int i = 0; i < 8; ++i) world.createEntity("again");
  EXPECT_FALSE(stale);
}

TEST(Ref, OutlivesItsWorld) {
  // Declared outside the block so that it is read after the world is gone; the check must not
  // depend on the world's memory.
  Ref<Marker> survivor;
  {
    World world;
    survivor = world.createEntity("e").add<Marker>();
    EXPECT_TRUE(survivor);
  }
  EXPECT_FALSE(survivor);
}

TEST(Ref, DestroyedComponentUnsetWhileEntityLives) {
  World world;
  Entity& entity = world.createEntity("e");
  Ref<Marker> marker = entity.add<Marker>();
  // Names the component, not its entity, so the entity has to come through the same frame end
  // intact.
  world.destroy(*marker);
  world.step(0.02f);
  EXPECT_FALSE(marker);
  EXPECT_EQ(entity.get<Marker>(), nullptr);
  EXPECT_TRUE(Ref<Entity>(entity));
}

TEST(Lookup, TagsChildrenAndParents) {
  World world;
  Entity& robot = world.createEntity("robot");
  robot.setTag("robot");
  Entity& turret = robot.createChild("turret");
  turret.add<Marker>();
  Entity& hidden = robot.createChild("hidden");
  hidden.setTag("robot");
  hidden.setActive(false);
  // Added after the deactivation, so this Marker sits on an entity that is already inactive.
  hidden.add<Marker>();

  EXPECT_EQ(world.findWithTag("robot"), &robot);
  EXPECT_EQ(world.findAllWithTag("robot").size(), 1u) << "inactive entities are not found";
  EXPECT_EQ(world.countWithTag("robot"), 1u);
  // Filled with two wrong entries, so a search that appended would leave three.
  std::vector<Entity*> kept{&turret, &hidden};
  world.findAllWithTag("robot", kept);
  EXPECT_EQ(kept, std::vector<Entity*>{&robot}) << "the buffer is cleared first";
  // The robot has no Marker of its own, so the answer has to come from the turret.
  EXPECT_EQ(robot.getInChildren<Marker>(), turret.get<Marker>());
  std::vector<Marker*> all;
  // The flag includes inactive entities: with it the turret's and the hidden child's Markers
  // count, 2 in all; without it only the turret's, 1.
  robot.getAllInChildren(all, true);
  EXPECT_EQ(all.size(), 2u);
  all.clear();
  robot.getAllInChildren(all, false);
  EXPECT_EQ(all.size(), 1u);
  // The upward search begins at the entity itself; the robot above has no Marker to offer.
  EXPECT_EQ(turret.getInParent<Marker>(), turret.get<Marker>());
  EXPECT_EQ(world.findObjectsOfType<Marker>().size(), 1u);
  EXPECT_EQ(world.findObjectsOfType<Marker>(true).size(), 2u);
  // No step follows: the searches below must already leave the robot out before the frame ends.
  world.destroy(robot);
  world.findAllWithTag("robot", kept);
  EXPECT_TRUE(kept.empty()) << "an entity being destroyed is not found";
  EXPECT_EQ(world.countWithTag("robot"), 0u);
}

TEST(Lookup, TagSearchesKeepCreationOrderThroughRetagsAndDestroys) {
  World world;
  Entity& a = world.createEntity("a");
  Entity& b = world.createEntity("b");
  Entity& c = world.createEntity("c");
  Entity& d = c.createChild("d");
  using Found = std::vector<Entity*>;
  for (Entity* e : {&d, &c, &a, &b}) e->setTag("robot");  // tagged against creation order
  b.setTag("item");
  EXPECT_EQ(world.findAllWithTag("robot"), (Found{&a, &c, &d}));
  EXPECT_EQ(world.findWithTag("robot"), &a);
  EXPECT_EQ(world.findAllWithTag("item"), (Found{&b}));
  EXPECT_EQ(world.findAllWithTag("nobody"), Found{});

  a.setTag(std::string(Entity::kUntagged));
  EXPECT_EQ(world.findWithTag("robot"), &c);
  EXPECT_EQ(world.findAllWithTag("Untagged"), (Found{&a}));

  world.destroy(c);  // takes d with it; neither is found from now on
  EXPECT_EQ(world.findAllWithTag("robot"), Found{});
  world.step(0.02f);
  Entity& e = world.createEntity("e");
  // Tagged before a but created after it, so creation order must still put a first.
  e.setTag("robot");
  a.setTag("robot");
  EXPECT_EQ(world.findAllWithTag("robot"), (Found{&a, &e}));
  b.setActive(false);
  EXPECT_EQ(world.findWithTag("item"), nullptr) << "inactive entities are not found";
}

TEST(Transform, ChildFollowsParentAndKeepsWorldOnReparent) {
  World world;
  Entity& parent = world.createEntity("parent");
  parent.transform().setPosition({10, 0, 0});
  parent.transform().setEulerAngles({0, 90, 0});
  Entity& child = parent.createChild("child");
  child.transform().setLocalPosition({0, 0, 1});
  // A positive yaw turns +z toward +x, so the child sits one unit further along +x.
  EXPECT_NEAR(child.transform().position().x, 11.0f, 1e-5f);
  EXPECT_NEAR(child.transform().position().z, 0.0f, 1e-5f);

  const auto version = child.transform().version();
  parent.transform().setPosition({20, 0, 0});
  EXPECT_GT(child.transform().version(), version) << "a parent's move marks the child moved";
  EXPECT_NEAR(child.transform().position().x, 21.0f, 1e-5f);

  const glm::vec3 before = child.transform().position();
  // For the world position to stay, the local one has to change from (0, 0, 1) to about (21, 0,
  // 0), since without a parent both are the same.
  child.setParent(nullptr);
  EXPECT_NEAR(glm::distance(child.transform().position(), before), 0.0f, 1e-5f);
}

}  // namespace
}  // namespace engine::testing
