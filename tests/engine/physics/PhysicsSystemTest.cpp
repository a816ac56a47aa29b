// Physics through entities and components, on a headless World with the real simulation.
#include "engine/physics/PhysicsSystem.h"

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Contact.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr float kFrame = 0.02f;  // one physics step per frame

// Writes every trigger and contact callback as "<phase> <other entity>" into its journal.
class Probe : public Component {
 public:
  explicit Probe(std::vector<std::string>& journal) : journal_(journal) {}
  void onTriggerBegin(Collider& other) override { note("begin", other.entity()); }
  void onTriggerStay(Collider& other) override { note("stay", other.entity()); }
  void onTriggerEnd(Collider& other) override { note("end", other.entity()); }
  void onContactBegin(const Contact& c) override { noteContact("contact begin", c); }
  void onContactStay(const Contact& c) override { noteContact("contact stay", c); }
  void onContactEnd(const Contact& c) override { noteContact("contact end", c); }

  Contact lastContact;

 private:
  void note(const char* phase, Entity& other) { journal_.push_back(std::string(phase) + " " + other.name()); }
  void noteContact(const char* phase, const Contact& c) {
    lastContact = c;
    journal_.push_back(std::string(phase) + " " + c.other->entity().name() + " body " + c.otherBody->name());
  }
  std::vector<std::string>& journal_;
};

// Collapses runs of the same line ("stay x" every step) so a sequence reads as its phases.
std::vector<std::string> phases(const std::vector<std::string>& journal) {
  std::vector<std::string> out;
  for (const std::string& line : journal) {
    if (out.empty() || out.back() != line) out.push_back(line);
  }
  return out;
}

class PhysicsScene : public ::testing::Test {
 protected:
  PhysicsScene() { physics = &world.ensureSystem<PhysicsSystem>(); }

  Entity& ground() {
    Entity& e = world.createEntity("ground");
    auto& mesh = e.add<MeshCollider>();
    mesh.setMesh({{-100, 0, -100}, {100, 0, -100}, {100, 0, 100}, {-100, 0, 100}}, {0, 2, 1, 0, 3, 2});
    return e;
  }

  // A kinematic robot: body and a 1 x 2 x 1 box hull.
  Entity& robot(const std::string& name, glm::vec3 position, int layer = 0) {
    Entity& e = world.createEntity(name);
    e.setLayer(layer);
    e.transform().setPosition(position);
    e.add<RigidBody>().setKinematic(true);
    e.add<BoxCollider>().setSize({1, 2, 1});
    return e;
  }

  Entity& zone(const std::string& name, glm::vec3 position, float radius, int layer = 0) {
    Entity& e = world.createEntity(name);
    e.setLayer(layer);
    e.transform().setPosition(position);
    auto& sphere = e.add<SphereCollider>();
    sphere.setRadius(radius);
    sphere.setTrigger(true);
    return e;
  }

  std::vector<std::string> journal;  // before the world: probes still write while it is torn down
  World world;
  PhysicsSystem* physics = nullptr;
};

// The robot walks into a trigger, stays, and then something happens to it.
enum class Then { walkOut, destroyRobot, disableCollider, deactivateRobot, disableBody, destroyZone };

struct ZoneCase {
  const char* name;
  Then then;
  std::vector<std::string> zoneHears;   // the zone's probe, runs collapsed
  std::vector<std::string> robotHears;  // the robot's probe, runs collapsed
};

class ZoneSequence : public PhysicsScene, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(ZoneSequence, EndsEveryPairOnce) {
  const ZoneCase& c = GetParam();
  Entity& z = zone("zone", {0, 0, 0}, 3.0f);
  static std::vector<std::string> robotJournal;  // outlives the world's teardown
  robotJournal.clear();
  z.add<Probe>(journal);
  Entity& r = robot("robot", {10, 0, 0});
  r.add<Probe>(robotJournal);

  for (float x : {10.0f, 6.0f, 2.0f, 0.0f, 0.0f}) {
    r.transform().setPosition({x, 0, 0});
    world.step(kFrame);
  }
  switch (c.then) {
    case Then::walkOut: r.transform().setPosition({10, 0, 0}); break;
    case Then::destroyRobot: world.destroy(r); break;
    case Then::disableCollider: r.get<BoxCollider>()->setEnabled(false); break;
    case Then::deactivateRobot: r.setActive(false); break;
    case Then::disableBody: r.get<RigidBody>()->setEnabled(false); break;  // hull turns static
    case Then::destroyZone: world.destroy(z); break;
  }
  world.steps(5, kFrame);
  EXPECT_EQ(phases(journal), c.zoneHears);
  EXPECT_EQ(phases(robotJournal), c.robotHears);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, ZoneSequence,
    ::testing::Values(
        ZoneCase{"walk out", Then::walkOut, {"begin robot", "stay robot", "end robot"},
                 {"begin zone", "stay zone", "end zone"}},
        ZoneCase{"robot destroyed inside", Then::destroyRobot, {"begin robot", "stay robot", "end robot"},
                 {"begin zone", "stay zone"}},
        ZoneCase{"collider disabled inside", Then::disableCollider, {"begin robot", "stay robot", "end robot"},
                 {"begin zone", "stay zone", "end zone"}},
        ZoneCase{"robot deactivated inside", Then::deactivateRobot, {"begin robot", "stay robot", "end robot"},
                 {"begin zone", "stay zone"}},
        // A static hull against a static trigger: nothing moves, nothing is reported.
        ZoneCase{"body disabled inside", Then::disableBody, {"begin robot", "stay robot", "end robot"},
                 {"begin zone", "stay zone", "end zone"}},
        ZoneCase{"zone destroyed around the robot", Then::destroyZone, {"begin robot", "stay robot"},
                 {"begin zone", "stay zone", "end zone"}}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& ch : name) {
        if (ch == ' ') ch = '_';
      }
      return name;
    });

TEST_F(PhysicsScene, DestroyedRobotEndsInTheFrameItGoes) {
  Entity& z = zone("zone", {0, 0, 0}, 3.0f);
  z.add<Probe>(journal);
  Entity& r = robot("robot", {0, 0, 0});
  world.step(kFrame);
  world.destroy(r);
  journal.clear();
  world.step(kFrame);  // the last stay, then the destroy at the end of the frame ends the pair
  EXPECT_THAT(journal, ElementsAre("stay robot", "end robot"));
  journal.clear();
  world.steps(3, kFrame);
  EXPECT_THAT(journal, IsEmpty());
}

TEST_F(PhysicsScene, TurretRangeHearsOthersButNeverItsOwnRobot) {
  Entity& me = robot("me", {0, 0, 0});
  Entity& turret = me.createChild("turret");
  auto& range = turret.add<SphereCollider>();
  range.setRadius(10.0f);
  range.setTrigger(true);
  static std::vector<std::string> turretJournal;  // outlives the world's teardown
  turretJournal.clear();
  turret.add<Probe>(turretJournal);
  me.add<Probe>(journal);  // the body's entity hears its child trigger too
  EXPECT_EQ(range.attachedBody(), me.get<RigidBody>());

  world.steps(3, kFrame);
  EXPECT_THAT(turretJournal, IsEmpty());

  robot("enemy", {6, 0, 0});
  world.steps(2, kFrame);
  EXPECT_THAT(phases(turretJournal), ElementsAre("begin enemy", "stay enemy"));
  EXPECT_THAT(phases(journal), ElementsAre("begin enemy", "stay enemy"));

  // Moving the robot carries the range with it: the enemy drops out.
  me.transform().setPosition({-20, 0, 0});
  world.step(kFrame);
  EXPECT_EQ(turretJournal.back(), "end enemy");
}

TEST_F(PhysicsScene, LayerMatrixDecidesWhatATriggerMeets) {
  constexpr int kRobots = 8;
  constexpr int kItems = 12;
  constexpr int kBullets = 14;
  physics->setCollides(kItems, kBullets, false);
  zone("item", {0, 0, 0}, 2.0f, kItems).add<Probe>(journal);
  robot("robot", {0, 0, 0}, kRobots);
  robot("bullet", {0.5f, 0, 0}, kBullets);
  world.step(kFrame);
  EXPECT_THAT(journal, ElementsAre("begin robot"));

  // The pair count is what the filter saves: only the item and the robot reached the narrow phase.
  EXPECT_EQ(physics->simulation().overlappingPairCount(), 1);
}

TEST_F(PhysicsScene, EntityLayerChangeIsPickedUp) {
  constexpr int kMinimap = 10;
  constexpr int kMass = 11;
  constexpr int kCollect = 9;
  physics->setCollides(kCollect, kMinimap, false);
  zone("collector", {0, 0, 0}, 2.0f, kCollect).add<Probe>(journal);
  Entity& piece = robot("piece", {0, 0, 0}, kMinimap);
  world.steps(3, kFrame);
  EXPECT_THAT(journal, IsEmpty());
  piece.setLayer(kMass);
  world.step(kFrame);
  EXPECT_THAT(journal, ElementsAre("begin piece"));
}

TEST_F(PhysicsScene, ScaledTriggerKeepsItsInsideAndEndsWhenItShrinksPast) {
  Entity& z = zone("safezone", {0, 0, 0}, 0.5f);
  z.transform().setLocalScale(glm::vec3(20.0f));  // radius 10
  z.add<Probe>(journal);
  robot("robot", {6, 0, 0});
  world.step(kFrame);
  z.transform().setLocalScale(glm::vec3(14.0f));  // radius 7: still inside
  world.step(kFrame);
  z.transform().setLocalScale(glm::vec3(8.0f));  // radius 4: the robot is out
  world.step(kFrame);
  EXPECT_THAT(journal, ElementsAre("begin robot", "stay robot", "end robot"));
}

TEST_F(PhysicsScene, FallingBodyLandsOnTheGroundAndReportsContacts) {
  ground();
  Entity& crate = world.createEntity("crate");
  crate.transform().setPosition({0, 3, 0});
  crate.add<RigidBody>();
  crate.add<BoxCollider>();
  Probe& probe = crate.add<Probe>(journal);
  world.steps(100, kFrame);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f) << "the entity follows its body";
  EXPECT_THAT(phases(journal), ElementsAre("contact begin ground body ground", "contact stay ground body ground"));
  EXPECT_NEAR(probe.lastContact.normal.y, 1.0f, 1e-3f) << "points from the ground toward the crate";
  EXPECT_EQ(probe.lastContact.collider, crate.get<BoxCollider>());
}

TEST_F(PhysicsScene, ContactNamesTheBodyEntityOfAChildCollider) {
  Entity& target = world.createEntity("target");
  target.add<RigidBody>().setKinematic(true);
  Entity& armour = target.createChild("armour");
  armour.transform().setLocalPosition({0, 1, 0});
  armour.add<BoxCollider>().setSize({2, 2, 2});

  Entity& bullet = world.createEntity("bullet");
  bullet.transform().setPosition({0, 1, -5});
  auto& body = bullet.add<RigidBody>();
  body.setUseGravity(false);
  bullet.add<BoxCollider>().setSize({0.2f, 0.2f, 0.4f});
  bullet.add<Probe>(journal);

  // Flies by moves, one per step, velocity cleared each time.
  for (int i = 1; i <= 10 && journal.empty(); ++i) {
    body.movePosition({0, 1, -5 + 0.5f * i});
    body.setVelocity({0, 0, 0});
    world.step(kFrame);
  }
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal.front(), "contact begin armour body target");
  EXPECT_LT(bullet.transform().position().z, -0.8f) << "stopped at the armour's face";
}

TEST_F(PhysicsScene, CompoundChildMovesWithItsBodyAndIsFoundByQueries) {
  ground();
  Entity& robotRoot = world.createEntity("robot");
  robotRoot.transform().setPosition({0, 2, 0});
  auto& body = robotRoot.add<RigidBody>();
  body.setFreezeRotation({true, true, true});
  auto& hull = robotRoot.add<CapsuleCollider>();
  hull.setCenter({0, 1, 0});
  Entity& pack = robotRoot.createChild("pack");
  pack.setLayer(5);
  pack.transform().setLocalPosition({0, 1, -1});
  auto& packBox = pack.add<BoxCollider>();
  packBox.setSize({0.5f, 0.5f, 0.5f});
  EXPECT_EQ(packBox.attachedBody(), &body);

  world.steps(100, kFrame);
  // The capsule's bottom rests on the ground.
  EXPECT_NEAR(robotRoot.transform().position().y, 0.0f, 0.05f);
  EXPECT_NEAR(pack.transform().position().y, 1.0f, 0.05f);

  auto hit = physics->raycast({0, 10, -1}, {0, -1, 0}, 100.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &packBox);
  EXPECT_EQ(hit->body, &robotRoot);
  EXPECT_NEAR(hit->point.y, 1.25f, 0.06f);

  EXPECT_THAT(physics->overlapSphere({0, 1, -1}, 0.5f, 1u << 5), ElementsAre(&packBox));
  EXPECT_THAT(physics->overlapSphere({0, 1, -1}, 0.5f, 1u << 0), ElementsAre(&hull));
}

TEST_F(PhysicsScene, OverlapSphereMasksTriggersAndKeepsCreationOrder) {
  Entity& a = robot("a", {1, 0, 0}, 8);
  Entity& item = zone("item", {0, 0, 1}, 1.0f, 12);
  Entity& b = robot("b", {-1, 0, 0}, 8);
  robot("far", {30, 0, 0}, 8);
  Entity& zoneEntity = zone("safezone", {0, 0, 0}, 50.0f, 15);
  world.step(kFrame);

  const uint32_t scan = (1u << 8) | (1u << 12) | (1u << 15);
  auto names = [](const std::vector<Collider*>& found) {
    std::vector<std::string> out;
    out.reserve(found.size());
    for (Collider* c : found) out.push_back(c->entity().name());
    return out;
  };
  EXPECT_THAT(names(physics->overlapSphere({0, 0, 0}, 3.0f, scan, true)), ElementsAre("a", "item", "b", "safezone"));
  EXPECT_THAT(names(physics->overlapSphere({0, 0, 0}, 3.0f, scan, false)), ElementsAre("a", "b"));
  EXPECT_THAT(names(physics->overlapSphere({0, 0, 0}, 3.0f, 1u << 12, true)), ElementsAre("item"));
  // A teleport by code is seen by the next query, even before a step.
  b.transform().setPosition({40, 0, 0});
  EXPECT_THAT(names(physics->overlapSphere({0, 0, 0}, 3.0f, 1u << 8, true)), ElementsAre("a"));
  (void)a;
  (void)item;
  (void)zoneEntity;
}

TEST_F(PhysicsScene, RaycastRespectsMaskAndTriggers) {
  ground();
  zone("item", {0, 1, 0}, 1.0f, 12);
  robot("robot", {0, 1, 5}, 8);
  auto hit = physics->raycast({0, 10, 0}, {0, -1, 0}, 100.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->entity().name(), "ground");
  hit = physics->raycast({0, 10, 0}, {0, -1, 0}, 100.0f, PhysicsSystem::kAllLayers, true);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->entity().name(), "item");
  hit = physics->raycast({0, 1, -10}, {0, 0, 1}, 100.0f, 1u << 8);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->entity().name(), "robot");
  EXPECT_NEAR(hit->distance, 14.5f, 1e-3f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);
  EXPECT_FALSE(physics->raycast({0, 1, -10}, {0, 0, 1}, 100.0f, 1u << 3));
}

TEST_F(PhysicsScene, KinematicMoveLandsOnTheEntityAfterTheStep) {
  Entity& r = robot("robot", {0, 0, 0});
  auto& body = *r.get<RigidBody>();
  body.movePosition({2, 0, 0});
  body.moveRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  EXPECT_EQ(r.transform().position(), glm::vec3(0, 0, 0));
  world.step(kFrame);
  EXPECT_NEAR(r.transform().position().x, 2.0f, 1e-5f);
  EXPECT_NEAR(glm::angle(r.transform().rotation()), glm::radians(90.0f), 1e-4f);
  EXPECT_NEAR(body.velocity().x, 2.0f / kFrame, 0.05f);
}

// Only dynamic bodies and kinematic ones moved since the last step are written back: a body
// changing kind, or going away with a move waiting, must land in the right one of those.
TEST_F(PhysicsScene, WriteBackFollowsTheKindAndTheMovesOfEachBody) {
  Entity& lifted = robot("lifted", {0, 3, 0});
  auto& liftedBody = *lifted.get<RigidBody>();
  Entity& crate = world.createEntity("crate");
  crate.transform().setPosition({5, 3, 0});
  auto& crateBody = crate.add<RigidBody>();
  crate.add<BoxCollider>();
  Entity& mover = robot("mover", {10, 0, 0});
  auto& moverBody = *mover.get<RigidBody>();
  world.steps(5, kFrame);
  EXPECT_EQ(lifted.transform().position().y, 3.0f) << "kinematic and not moved";
  EXPECT_LT(crate.transform().position().y, 3.0f) << "dynamic: falls";

  liftedBody.setKinematic(false);
  crateBody.setKinematic(true);
  const float crateHeld = crate.transform().position().y;
  world.steps(5, kFrame);
  EXPECT_LT(lifted.transform().position().y, 3.0f) << "now dynamic: falls";
  EXPECT_EQ(crate.transform().position().y, crateHeld) << "now kinematic: stays";

  moverBody.movePosition({12, 0, 0});
  moverBody.setEnabled(false);  // the move goes with the body
  world.step(kFrame);
  moverBody.setEnabled(true);
  world.step(kFrame);
  EXPECT_EQ(mover.transform().position().x, 10.0f);
  moverBody.movePosition({13, 0, 0});
  world.step(kFrame);
  EXPECT_NEAR(mover.transform().position().x, 13.0f, 1e-5f);
}

TEST_F(PhysicsScene, AxisLocksKeepARobotUprightAndLevel) {
  Entity& e = world.createEntity("robot");
  e.transform().setPosition({0, 5, 0});
  auto& body = e.add<RigidBody>();
  e.add<BoxCollider>();
  body.setFreezePosition({false, true, false});
  body.setFreezeRotation({true, false, true});
  body.addForce({3, 0, 0}, physics::ForceMode::velocityChange);
  body.addTorque({4, 4, 4}, physics::ForceMode::velocityChange);
  world.steps(25, kFrame);
  EXPECT_NEAR(e.transform().position().y, 5.0f, 1e-4f);
  EXPECT_NEAR(e.transform().position().x, 1.5f, 0.02f);
  EXPECT_NEAR(e.transform().up().y, 1.0f, 1e-4f);
  EXPECT_GT(std::abs(body.angularVelocity().y), 1.0f);
}

TEST_F(PhysicsScene, KinematicChildBodyRidesOnItsFallingParent) {
  ground();
  Entity& scrap = world.createEntity("scrap");
  scrap.transform().setPosition({0, 4, 0});
  scrap.add<RigidBody>().setFreezeRotation({true, true, true});
  scrap.add<BoxCollider>();
  Entity& piece = scrap.createChild("piece");
  piece.transform().setLocalPosition({0, 1, 0});
  piece.add<RigidBody>().setKinematic(true);
  piece.add<BoxCollider>().setSize({0.3f, 0.3f, 0.3f});
  world.steps(100, kFrame);
  EXPECT_NEAR(scrap.transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(piece.transform().localPosition().y, 1.0f, 1e-4f) << "kept its place on the parent";
  EXPECT_NEAR(piece.get<RigidBody>()->position().y, 1.5f, 0.05f) << "and its body followed";

  // Once it is made dynamic it falls on its own, off the parent.
  piece.get<RigidBody>()->setKinematic(false);
  piece.transform().setLocalPosition({2, 1, 0});
  world.steps(100, kFrame);
  EXPECT_NEAR(piece.transform().position().y, 0.15f, 0.05f);
}

// Bodies write back parents first. The order is kept between steps, so it must follow bodies
// that come later and entities that change parents after it was made.
TEST_F(PhysicsScene, BodiesWriteBackParentsFirstAfterTheTreeOrTheBodiesChange) {
  auto crate = [&](const std::string& name, glm::vec3 position) -> Entity& {
    Entity& e = world.createEntity(name);
    e.transform().setPosition(position);
    e.add<RigidBody>();
    e.add<BoxCollider>();
    return e;
  };
  // Each entity must stand where its body is after a step: a child written before its parent is
  // dragged along by the parent's move and lands off its own body.
  auto expectOnTheirBodies = [&](std::initializer_list<Entity*> entities) {
    for (Entity* e : entities) {
      SCOPED_TRACE(e->name());
      const glm::vec3 body = e->get<RigidBody>()->position();
      const glm::vec3 entity = e->transform().position();
      EXPECT_NEAR(glm::length(entity - body), 0.0f, 1e-4f) << "entity " << entity.x << ", " << entity.y;
    }
  };
  Entity& child = crate("child", {0, 50, 0});  // enabled first, so first among equals
  Entity& parent = crate("parent", {5, 50, 0});
  world.steps(10, kFrame);
  expectOnTheirBodies({&child, &parent});

  child.setParent(&parent);
  parent.get<RigidBody>()->setVelocity({3, 0, 0});  // the parent moves a lot each step
  for (int i = 0; i < 5; ++i) {
    world.step(kFrame);
    expectOnTheirBodies({&child, &parent});
  }

  // A body enabled under the child, after the order was last made, goes last.
  Entity& grandchild = crate("grandchild", {0, 48, 0});
  grandchild.setParent(&child);
  Entity& late = crate("late", {-5, 50, 0});
  child.get<RigidBody>()->setVelocity({0, 0, 2});
  for (int i = 0; i < 5; ++i) {
    world.step(kFrame);
    expectOnTheirBodies({&child, &parent, &grandchild, &late});
  }
  EXPECT_LT(late.transform().position().y, 50.0f) << "the late body falls like the others";

  // Back to a root: it no longer waits for its old parent.
  child.setParent(nullptr);
  world.step(kFrame);
  expectOnTheirBodies({&child, &parent, &grandchild, &late});
}

TEST_F(PhysicsScene, DisabledBodyHandsItsCollidersToTheNextBodyUp) {
  Entity& carrier = world.createEntity("carrier");
  auto& outer = carrier.add<RigidBody>();
  outer.setKinematic(true);
  Entity& part = carrier.createChild("part");
  auto& inner = part.add<RigidBody>();
  inner.setKinematic(true);
  auto& box = part.add<BoxCollider>();
  EXPECT_EQ(box.attachedBody(), &inner);
  inner.setEnabled(false);
  EXPECT_EQ(box.attachedBody(), &outer);
  outer.setEnabled(false);
  EXPECT_EQ(box.attachedBody(), nullptr);
  inner.setEnabled(true);
  EXPECT_EQ(box.attachedBody(), &inner);
}

TEST_F(PhysicsScene, TriggerWithoutProbeOnlyTellsTheOtherSide) {
  zone("zone", {0, 0, 0}, 2.0f);
  Entity& r = robot("robot", {0, 0, 0});
  r.add<Probe>(journal);
  world.step(kFrame);
  EXPECT_THAT(journal, ElementsAre("begin zone"));
}

// Implements no pair callback.
class Deaf : public Component {};

// Implements onTriggerStay alone, writing "<label> stay <other entity>".
class StayListener : public Component {
 public:
  StayListener(std::vector<std::string>& journal, std::string label) : journal_(journal), label_(std::move(label)) {}
  void onTriggerStay(Collider& other) override {
    journal_.push_back(label_ + " stay " + other.entity().name());
    if (then) std::exchange(then, nullptr)();
  }
  std::function<void()> then;  // runs once, inside the next stay

 private:
  std::vector<std::string>& journal_;
  std::string label_;
};

// Implements onTriggerBegin and onTriggerEnd only.
class EdgeListener : public Component {
 public:
  EdgeListener(std::vector<std::string>& journal, std::string label) : journal_(journal), label_(std::move(label)) {}
  void onTriggerBegin(Collider& other) override { journal_.push_back(label_ + " begin " + other.entity().name()); }
  void onTriggerEnd(Collider& other) override { journal_.push_back(label_ + " end " + other.entity().name()); }

 private:
  std::vector<std::string>& journal_;
  std::string label_;
};

TEST_F(PhysicsScene, PairEventsReachExactlyTheComponentsImplementingThem) {
  Entity& z = zone("zone", {0, 0, 0}, 3.0f);
  z.add<Deaf>();
  auto& zoneListener = z.add<StayListener>(journal, "zone");
  // A body whose hull is a child: events go to the hull's entity, then to the body's.
  Entity& bot = world.createEntity("bot");
  bot.transform().setPosition({10, 0, 0});
  bot.add<RigidBody>().setKinematic(true);
  for (int i = 0; i < 70; ++i) bot.add<Deaf>();  // more than an entity summarises by index
  bot.add<StayListener>(journal, "bot");
  Entity& hull = bot.createChild("hull");
  hull.add<BoxCollider>().setSize({1, 2, 1});
  hull.add<Deaf>();
  hull.add<EdgeListener>(journal, "hull");

  world.step(kFrame);
  bot.transform().setPosition({0, 0, 0});
  world.steps(3, kFrame);
  EXPECT_THAT(journal, ElementsAre("hull begin zone", "zone stay hull", "bot stay zone", "zone stay hull",
                                   "bot stay zone"));

  // Joins, inside the zone's stay, an entity whose components were all found lacking "stay":
  // it hears the same event, as the hull's side goes out after the zone's.
  journal.clear();
  zoneListener.then = [&] { hull.add<StayListener>(journal, "late"); };
  world.step(kFrame);
  EXPECT_THAT(journal, ElementsAre("zone stay hull", "late stay zone", "bot stay zone"));

  journal.clear();
  bot.transform().setPosition({10, 0, 0});
  world.step(kFrame);
  EXPECT_THAT(journal, ElementsAre("hull end zone"));
}

TEST_F(PhysicsScene, ABodyGainedDuringARunOfEventsReceivesTheRestOfIt) {
  // Both robots' pairs share the zone as their first shape and go out one after the other.
  Entity& post = world.createEntity("post");
  Entity& z = post.createChild("zone");
  auto& sphere = z.add<SphereCollider>();
  sphere.setRadius(3.0f);
  sphere.setTrigger(true);
  z.add<StayListener>(journal, "zone");
  post.add<StayListener>(journal, "post");  // hears the zone's pairs once the post has a body
  Entity& first = robot("r1", {-1, 0, 0});
  auto& firstListener = first.add<StayListener>(journal, "r1");
  Entity& second = robot("r2", {1, 0, 0});
  second.add<StayListener>(journal, "r2");
  world.steps(2, kFrame);
  EXPECT_THAT(journal, ElementsAre("zone stay r1", "r1 stay zone", "zone stay r2", "r2 stay zone"));

  journal.clear();
  firstListener.then = [&] { post.add<RigidBody>().setKinematic(true); };
  world.step(kFrame);
  EXPECT_THAT(journal, ElementsAre("zone stay r1", "r1 stay zone", "zone stay r2", "post stay r2", "r2 stay zone"));
}

TEST_F(PhysicsScene, DisabledComponentsHearNothing) {
  zone("zone", {0, 0, 0}, 2.0f);
  Entity& r = robot("robot", {0, 0, 0});
  r.add<Probe>(journal).setEnabled(false);
  world.steps(3, kFrame);
  EXPECT_THAT(journal, IsEmpty());
}


TEST_F(PhysicsScene, EveryPhysicsStepOfAFrameDeliversItsStay) {
  zone("zone", {0, 0, 0}, 2.0f).add<Probe>(journal);
  robot("robot", {0, 0, 0});
  world.step(3 * kFrame + 0.001f);  // three physics steps in one frame
  EXPECT_THAT(journal, ElementsAre("begin robot", "stay robot", "stay robot"));
}

TEST_F(PhysicsScene, ContactEndsWhenTheGroundIsDestroyedUnderACrate) {
  Entity& floor = ground();
  Entity& crate = world.createEntity("crate");
  crate.transform().setPosition({0, 0.5f, 0});
  crate.add<RigidBody>();
  crate.add<BoxCollider>();
  crate.add<Probe>(journal);
  world.steps(5, kFrame);
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal.front(), "contact begin ground body ground");
  world.destroy(floor);
  world.step(kFrame);
  EXPECT_EQ(journal.back(), "contact end ground body ground");
  const size_t ended = journal.size();
  world.steps(30, kFrame);
  EXPECT_EQ(journal.size(), ended) << "nothing after the end; the crate falls freely";
  EXPECT_LT(crate.transform().position().y, 0.0f);
}

// A component that acts inside a trigger callback, as game code does.
class Reactor : public Component {
 public:
  std::function<void(Collider&)> onBegin;
  void onTriggerBegin(Collider& other) override {
    if (onBegin) onBegin(other);
  }
};

TEST_F(PhysicsScene, CallbacksMayDisableCollidersAndSpawnNewOnes) {
  Entity& item = zone("item", {0, 0, 0}, 2.0f);
  item.add<Probe>(journal);
  Entity* spawned = nullptr;
  item.add<Reactor>().onBegin = [&](Collider& other) {
    other.setEnabled(false);  // the item takes the robot's hull away mid-dispatch
    spawned = &zone("effect", {0, 0, 0}, 1.0f);
  };
  Entity& r = robot("robot", {0, 0, 0});
  world.step(kFrame);
  EXPECT_THAT(journal, ElementsAre("begin robot"));
  world.step(kFrame);
  EXPECT_THAT(journal, ElementsAre("begin robot", "end robot"));
  ASSERT_NE(spawned, nullptr);
  EXPECT_NE(spawned->get<SphereCollider>(), nullptr);
  r.get<BoxCollider>()->setEnabled(true);
  world.step(kFrame);
  EXPECT_EQ(journal.back(), "begin robot") << "a collider enabled again starts a new pair";
}

// The system syncs only what moved or changed since it last looked: each case changes a
// collider in some roundabout way between two looks and asks whether the simulation saw it.
struct ChangeCase {
  const char* name;
  // Builds the scene; returns the collider that the change should move to `nowAt`.
  std::function<Collider&(World&)> build;
  std::function<void(World&, Collider&)> change;
  glm::vec3 nowAt;
  glm::vec3 wasAt{0, 0, 0};  // where the collider was before the change (and no longer is)
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class ChangeSequence : public PhysicsScene, public ::testing::WithParamInterface<ChangeCase> {
 protected:
  bool foundAt(Collider& c, glm::vec3 at) {
    for (Collider* found : physics->overlapSphere(at, 0.05f)) {
      if (found == &c) return true;
    }
    return false;
  }
};

Collider& staticBall(World& world, const std::string& name, glm::vec3 at, float radius = 0.5f) {
  Entity& e = world.createEntity(name);
  e.transform().setPosition(at);
  auto& ball = e.add<SphereCollider>();
  ball.setRadius(radius);
  return ball;
}

Collider& kinematicBox(World& world, glm::vec3 at) {
  Entity& e = world.createEntity("robot");
  e.transform().setPosition(at);
  e.add<RigidBody>().setKinematic(true);
  return e.add<BoxCollider>();
}

Collider& ballOnChild(World& world, bool parentHasBody) {
  Entity& parent = world.createEntity("parent");
  if (parentHasBody) parent.add<RigidBody>().setKinematic(true);
  Entity& child = parent.createChild("child");
  child.transform().setLocalPosition({0, 0, 1});
  auto& ball = child.add<SphereCollider>();
  ball.setRadius(0.5f);
  return ball;
}

TEST_P(ChangeSequence, TheSimulationSeesIt) {
  const ChangeCase& c = GetParam();
  Collider& collider = c.build(world);
  world.step(kFrame);
  ASSERT_TRUE(foundAt(collider, c.wasAt)) << "before the change";
  c.change(world, collider);
  EXPECT_TRUE(foundAt(collider, c.nowAt)) << "a query right after the change";
  EXPECT_FALSE(foundAt(collider, c.wasAt));
  world.step(kFrame);
  EXPECT_TRUE(foundAt(collider, c.nowAt)) << "after the next step";
  EXPECT_FALSE(foundAt(collider, c.wasAt));
}

INSTANTIATE_TEST_SUITE_P(
    PhysicsScene, ChangeSequence,
    ::testing::Values(
        ChangeCase{"StaticShapeMovedByItsParent",
                   [](World& w) -> Collider& { return ballOnChild(w, false); },
                   [](World&, Collider& c) { c.entity().parent()->transform().setPosition({5, 0, 0}); },
                   {5, 0, 1}, {0, 0, 1}},
        ChangeCase{"CompoundChildMovedByItsBodysEntity",
                   [](World& w) -> Collider& { return ballOnChild(w, true); },
                   [](World&, Collider& c) { c.entity().parent()->transform().setPosition({5, 0, 0}); },
                   {5, 0, 1}, {0, 0, 1}},
        ChangeCase{"ParentTurnedTwiceWithAQueryBetween",
                   [](World& w) -> Collider& { return ballOnChild(w, false); },
                   [](World& w, Collider& c) {
                     Transform& parent = c.entity().parent()->transform();
                     parent.setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));  // to (1, 0, 0)
                     w.system<PhysicsSystem>()->overlapSphere({0, 0, 0}, 0.1f);
                     (void)c.transform().position();  // read by someone else meanwhile
                     parent.setRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
                   },
                   {0, 0, -1}, {0, 0, 1}},
        ChangeCase{"BodyTurnedTwiceWithAQueryBetween",
                   [](World& w) -> Collider& { return ballOnChild(w, true); },
                   [](World& w, Collider& c) {
                     Transform& parent = c.entity().parent()->transform();
                     parent.setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
                     w.system<PhysicsSystem>()->overlapSphere({0, 0, 0}, 0.1f);
                     parent.setRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
                   },
                   {0, 0, -1}, {0, 0, 1}},
        ChangeCase{"ParentScaled",
                   [](World& w) -> Collider& { return ballOnChild(w, false); },
                   [](World&, Collider& c) { c.entity().parent()->transform().setLocalScale(glm::vec3(3.0f)); },
                   {0, 0, 4.4f}, {0, 0, 1}},  // centre now at z 3, radius 1.5
        ChangeCase{"BodyTeleportedByGameCode",
                   [](World& w) -> Collider& { return kinematicBox(w, {0, 0, 0}); },
                   [](World&, Collider& c) { c.transform().setPosition({0, 0, 6}); },
                   {0, 0, 6}, {0, 0, 0}},
        ChangeCase{"BodyParkedMovedAndUnparked",
                   [](World& w) -> Collider& { return kinematicBox(w, {0, 0, 0}); },
                   [](World& w, Collider& c) {
                     c.entity().setActive(false);
                     w.step(kFrame);
                     c.transform().setPosition({0, 0, 6});
                     w.step(kFrame);
                     c.entity().setActive(true);
                   },
                   {0, 0, 6}, {0, 0, 0}},
        ChangeCase{"ColliderOffAndOnAgainThenMoved",
                   [](World& w) -> Collider& { return staticBall(w, "ball", {0, 0, 0}); },
                   [](World&, Collider& c) {
                     c.transform().setPosition({3, 0, 0});  // listed as moved, then taken out
                     c.setEnabled(false);
                     c.setEnabled(true);
                     c.transform().setPosition({6, 0, 0});
                   },
                   {6, 0, 0}, {0, 0, 0}},
        ChangeCase{"ColliderCentreChanged",
                   [](World& w) -> Collider& { return staticBall(w, "ball", {0, 0, 0}); },
                   [](World&, Collider& c) { c.setCenter({0, 4, 0}); },
                   {0, 4, 0}, {0, 0, 0}},
        ChangeCase{"ColliderShrunk",
                   [](World& w) -> Collider& { return staticBall(w, "ball", {0, 0, 0}, 3.0f); },
                   [](World&, Collider& c) { static_cast<SphereCollider&>(c).setRadius(0.2f); },
                   {0, 0, 0}, {0, 0, 2.5f}}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST_F(PhysicsScene, ColliderEnabledInACallbackAndMovedThereIsSeenWhereItWasMoved) {
  Entity& late = robot("late", {0, 0, -20});
  auto& hull = *late.get<BoxCollider>();
  hull.setEnabled(false);
  zone("item", {0, 0, 0}, 1.0f).add<Reactor>().onBegin = [&](Collider&) {
    hull.setEnabled(true);  // during the dispatch, then moved by the same code
    late.transform().setPosition({9, 0, 0});
  };
  zone("watch", {9, 0, 0}, 1.0f).add<Probe>(journal);
  robot("robot", {0, 0, 0});
  world.step(kFrame);
  EXPECT_THAT(physics->overlapSphere({9, 0, 0}, 0.1f, 1u << 0, false), ElementsAre(&hull));
  EXPECT_THAT(physics->overlapSphere({0, 0, -20}, 0.1f), IsEmpty());
  world.step(kFrame);
  EXPECT_THAT(journal, ElementsAre("begin late"));
}

TEST_F(PhysicsScene, SameSceneGivesTheSameEventsAndPoses) {
  auto run = [] {
    std::vector<std::string> log;
    {
      World w;
      w.ensureSystem<PhysicsSystem>();
      Entity& g = w.createEntity("ground");
      g.add<MeshCollider>().setMesh({{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}}, {0, 2, 1, 0, 3, 2});
      Entity& z = w.createEntity("zone");
      auto& sphere = z.add<SphereCollider>();
      sphere.setRadius(3.0f);
      sphere.setTrigger(true);
      z.add<Probe>(log);
      std::vector<Entity*> crates;
      for (int i = 0; i < 10; ++i) {
        Entity& c = w.createEntity("crate" + std::to_string(i));
        const int row = i / 3;
        c.transform().setPosition({float(i % 3) * 0.8f - 0.8f, 1.0f + float(i) * 1.2f, float(row) * 0.7f - 1.0f});
        c.add<RigidBody>();
        c.add<BoxCollider>().setSize({0.8f, 0.8f, 0.8f});
        crates.push_back(&c);
      }
      w.steps(120, kFrame);
      for (Entity* c : crates) {
        const glm::vec3 p = c->transform().position();
        log.push_back(std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z));
      }
    }
    return log;
  };
  const auto first = run();
  EXPECT_GT(first.size(), 10u);
  EXPECT_EQ(first, run());
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// First occurrences only: every begin and end, and the first stay of each pair after them.
std::vector<std::string> firstOfEach(const std::vector<std::string>& journal) {
  std::vector<std::string> out;
  for (const std::string& line : journal) {
    const bool stay = line.starts_with("stay") || line.starts_with("contact stay");
    if (stay && std::find(out.begin(), out.end(), line) != out.end()) continue;
    out.push_back(line);
  }
  return out;
}

std::vector<std::string> names(const std::vector<Collider*>& colliders) {
  std::vector<std::string> out;
  for (const Collider* c : colliders) out.push_back(c->entity().name());
  return out;
}

// A pooled copy's life: a dynamic crate with a trigger aura on a child, inside a zone and resting
// on the ground, is switched off (its body and shapes park), then something happens to it.
enum class Parked { takeBackInZone, takeBackOutside, takeBackSameFrame, destroyWhileParked };

struct ParkCase {
  const char* name;
  Parked then;
  std::vector<std::string> zoneHears;   // first of each, from the switch-off on
  std::vector<std::string> crateHears;  // the same (parked, it hears nothing)
  std::vector<std::string> groundHears;
};

class ParkSequence : public PhysicsScene, public ::testing::WithParamInterface<ParkCase> {
 protected:
  Entity& crate(glm::vec3 position) {
    Entity& e = world.createEntity("crate");
    e.transform().setPosition(position);
    e.add<RigidBody>().setMass(1);
    e.add<BoxCollider>().setSize({1, 1, 1});
    Entity& aura = e.createChild("aura");
    auto& sphere = aura.add<SphereCollider>();
    sphere.setRadius(0.4f);  // clear of the ground under the crate
    sphere.setTrigger(true);
    return e;
  }
};

TEST_P(ParkSequence, PairsEndOnceAndComeBackFresh) {
  const ParkCase& c = GetParam();
  ground().add<Probe>(journal);  // the ground's journal
  static std::vector<std::string> zoneJournal;
  static std::vector<std::string> crateJournal;
  zoneJournal.clear();
  crateJournal.clear();
  zone("zone", {0, 0.5f, 0}, 2.0f).add<Probe>(zoneJournal);
  Entity& box = crate({0, 0.5f, 0});
  box.add<Probe>(crateJournal);
  world.steps(20, kFrame);  // settled on the ground, inside the zone
  ASSERT_NE(std::find(crateJournal.begin(), crateJournal.end(), "contact stay ground body ground"), crateJournal.end());
  const int shapes = physics->simulation().shapeCount();
  zoneJournal.clear();
  crateJournal.clear();
  journal.clear();

  box.setActive(false);
  if (c.then == Parked::takeBackSameFrame) box.setActive(true);
  world.steps(3, kFrame);
  if (c.then != Parked::takeBackSameFrame) {
    // Parked: not found by queries, no callbacks; the records stay for the next use.
    EXPECT_THAT(names(physics->overlapSphere({0, 0.5f, 0}, 3.0f)), ElementsAre("ground", "zone"));
    EXPECT_EQ(physics->raycast({0, 5, 0}, {0, -1, 0}, 10.0f).value().collider->entity().name(), "ground");
    EXPECT_EQ(physics->simulation().shapeCount(), shapes);
  }
  switch (c.then) {
    case Parked::takeBackInZone:
      box.transform().setPosition({0, 0.5f, 0});
      box.setActive(true);
      break;
    case Parked::takeBackOutside:
      box.transform().setPosition({20, 0.6f, 0});  // onto the ground away from the zone
      box.setActive(true);
      break;
    case Parked::takeBackSameFrame: break;
    case Parked::destroyWhileParked: world.destroy(box); break;
  }
  world.steps(60, kFrame);
  EXPECT_EQ(firstOfEach(zoneJournal), c.zoneHears);
  EXPECT_EQ(firstOfEach(crateJournal), c.crateHears);
  EXPECT_EQ(firstOfEach(journal), c.groundHears);
  if (c.then == Parked::destroyWhileParked) {
    EXPECT_EQ(physics->simulation().shapeCount(), shapes - 2);  // box and aura gone, nothing left behind
    EXPECT_EQ(physics->simulation().bodyCount(), 0);
  } else {
    EXPECT_EQ(physics->simulation().shapeCount(), shapes);  // reused, not made anew
    EXPECT_GT(box.transform().position().y, 0.3f) << "the crate stands on the ground again";
    EXPECT_LT(box.transform().position().y, 0.7f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Parking, ParkSequence,
    ::testing::Values(
        // The crate hears the zone twice: through its box and through its aura.
        ParkCase{"TakeBackInZone", Parked::takeBackInZone,
                 {"end crate", "end aura", "begin crate", "begin aura", "stay crate", "stay aura"},
                 {"contact begin ground body ground", "begin zone", "begin zone", "contact stay ground body ground",
                  "stay zone"},
                 {"contact end crate body crate", "contact begin crate body crate", "contact stay crate body crate"}},
        ParkCase{"TakeBackOutside", Parked::takeBackOutside, {"end crate", "end aura"},
                 {"contact begin ground body ground", "contact stay ground body ground"},
                 {"contact end crate body crate", "contact begin crate body crate", "contact stay crate body crate"}},
        // Off and on before a step: the pairs still end (heard by the crate, live again) and begin
        // again under the new ids, never a stale stay.
        ParkCase{"TakeBackSameFrame", Parked::takeBackSameFrame,
                 {"end crate", "end aura", "begin crate", "begin aura", "stay crate", "stay aura"},
                 {"contact end ground body ground", "end zone", "end zone", "contact begin ground body ground",
                  "begin zone", "begin zone", "contact stay ground body ground", "stay zone"},
                 {"contact end crate body crate", "contact begin crate body crate", "contact stay crate body crate"}},
        ParkCase{"DestroyWhileParked", Parked::destroyWhileParked, {"end crate", "end aura"}, {},
                 {"contact end crate body crate"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A solid collider switched off on its own leaves its live body's compound: the crate falls
// through the ground while its only solid shape is off, and lands once it is on again.
TEST_F(PhysicsScene, CrateWithItsColliderOffFallsThroughAndLandsWhenOnAgain) {
  ground();
  Entity& e = world.createEntity("crate");
  e.transform().setPosition({0, 0.5f, 0});
  RigidBody& body = e.add<RigidBody>();
  body.setMass(1);
  BoxCollider& box = e.add<BoxCollider>();
  box.setSize({1, 1, 1});
  world.steps(10, kFrame);
  EXPECT_NEAR(e.transform().position().y, 0.5f, 0.1f);
  box.setEnabled(false);
  world.steps(30, kFrame);
  EXPECT_LT(e.transform().position().y, 0.0f) << "nothing holds it up";
  e.transform().setPosition({0, 2, 0});
  body.setVelocity({0, 0, 0});
  box.setEnabled(true);
  world.steps(60, kFrame);
  EXPECT_NEAR(e.transform().position().y, 0.5f, 0.1f);
}

// Kinematic and back, in place: a crate resting on the ground stops touching it (kinematic meets
// no static shape) and touches again once dynamic, with one end and one begin.
TEST_F(PhysicsScene, KinematicToggleEndsAndBeginsTheGroundContact) {
  ground();
  Entity& e = world.createEntity("crate");
  e.transform().setPosition({0, 0.5f, 0});
  RigidBody& body = e.add<RigidBody>();
  e.add<BoxCollider>().setSize({1, 1, 1});
  e.add<Probe>(journal);
  world.steps(10, kFrame);
  journal.clear();
  body.setKinematic(true);
  world.steps(5, kFrame);
  body.setKinematic(false);
  world.steps(5, kFrame);
  EXPECT_THAT(phases(journal), ElementsAre("contact end ground body ground", "contact begin ground body ground",
                                           "contact stay ground body ground"));
  EXPECT_NEAR(e.transform().position().y, 0.5f, 0.1f);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A pile of crates dropped on the ground in a scene of its own; the log holds their poses.
void registerPile(World& w, int index, int crates) {
  w.registerScene({index, "pile" + std::to_string(index), [crates](SceneBuild& build) {
                     build.step([crates](World& world) {
                       Entity& g = world.createEntity("ground");
                       g.add<MeshCollider>().setMesh({{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}}, {0, 2, 1, 0, 3, 2});
                       for (int i = 0; i < crates; ++i) {
                         Entity& c = world.createEntity("crate");
                         c.transform().setPosition({float(i % 3) * 0.7f - 0.7f, 1.0f + float(i) * 1.1f, float(i / 3) * 0.6f - 1.0f});
                         c.add<RigidBody>();
                         c.add<BoxCollider>().setSize({0.8f, 0.8f, 0.8f});
                       }
                     });
                   }});
}

std::vector<std::string> cratePoses(World& w) {
  std::vector<std::string> out;
  for (const auto& e : w.entities()) {
    if (e->name() != "crate") continue;
    const glm::vec3 p = e->transform().position();
    char line[96];
    std::snprintf(line, sizeof line, "%.7f %.7f %.7f", p.x, p.y, p.z);
    out.emplace_back(line);
  }
  return out;
}

// A scene built after another one gets a new simulation: the scene before had bodies and shapes
// come and go (as the menu's robot display does), and the pile falls as in a fresh world. (How
// far the library's kept history moves a match is seen in a whole battle: the content suite's
// RecordedMatch FromTheMenu case parts at its first stored hash without the new simulation.)
// A body kept across the load keeps the simulation instead.
TEST(PhysicsBetweenScenes, ASceneAfterAnotherGetsANewSimulationUnlessABodyIsKept) {
  auto play = [](int framesBefore, bool keepABody) {
    World w;
    PhysicsSystem& physics = w.ensureSystem<PhysicsSystem>();
    registerPile(w, 1, 40);
    registerPile(w, 2, 12);
    Entity* kept = nullptr;
    if (framesBefore > 0) {
      w.loadSceneNow(1);
      w.steps(framesBefore, kFrame);
      int n = 0;
      for (const auto& e : w.entities()) {
        if (e->name() == "crate" && n++ % 3 == 0) w.destroy(*e);
      }
      w.steps(framesBefore / 2, kFrame);
      if (keepABody) {
        kept = &w.createEntity("kept");
        kept->transform().setPosition({30, 5, 30});
        kept->add<RigidBody>();
        kept->add<SphereCollider>().setRadius(0.5f);
        w.keepAcrossLoads(*kept);
      }
    }
    w.loadSceneNow(2);
    const int shapesAfterSwap = physics.simulation().shapeCount();
    // Ids order the pair events: a new simulation hands them out from 1, as a fresh world does.
    const std::vector<physics::ShapeId> ids = physics.simulation().overlapSphere({0, 0, 0}, 100, ~0u, true);
    const physics::ShapeId firstId = ids.empty() ? 0 : ids.front();
    w.steps(150, kFrame);
    std::vector<std::string> log = cratePoses(w);
    log.push_back("shapes after the swap " + std::to_string(shapesAfterSwap) + ", the first id " + std::to_string(firstId));
    if (kept) log.push_back("kept body fell to " + std::to_string(kept->transform().position().y < 1.0f));
    return log;
  };
  const std::vector<std::string> fresh = play(0, false);
  EXPECT_EQ(play(51, false), fresh);
  // A body kept across the load keeps the simulation (its shape would lose its meaning in a new
  // one) and goes on falling onto the new ground.
  const std::vector<std::string> kept = play(50, true);
  ASSERT_EQ(kept.size(), fresh.size() + 1);
  EXPECT_EQ(kept.back(), "kept body fell to 1");
  EXPECT_TRUE(kept[kept.size() - 2].starts_with("shapes after the swap 14, the first id ")) << kept[kept.size() - 2];
  EXPECT_NE(kept[kept.size() - 2], "shapes after the swap 14, the first id 1");
}

}  // namespace
}  // namespace engine
