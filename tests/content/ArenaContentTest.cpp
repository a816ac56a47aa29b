// The arena's content: layers and their matrix, every arena, supply and robot-body template by
// the rules the game relies on, malformed data files, and the battle scene they build.
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "battle/BattleLayers.h"
#include "battle/collectMass.h"
#include "battle/healthScript.h"
#include "battle/itemscript.h"
#include "battle/landingScript.h"
#include "battle/maploader.h"
#include "battle/massScript.h"
#include "battle/robotController.h"
#include "battle/robotGetter.h"
#include "battle/zoneScript.h"
#include "battle/ObjectPool.h"
#include "content/ArenaContent.h"
#include "content/CombatContent.h"
#include "content/BattleScene.h"
#include "content/EmbeddedData.h"
#include "content/RobotBodies.h"
#include "content/RobotTemplates.h"
#include "content/SupplyContent.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Renderer.h"

namespace kestrune::content {
namespace {

// Seconds per step, so 50 steps make one second of play.
constexpr float kFrame = 0.02f;

// Most rows are compared as whole bit masks, so a layer too many fails as surely as one that is
// missing. The single collides checks cover pairs where the rest of the row is left open here.
TEST(ArenaLayers, NamedLayersAndTheMatrixFitWhatTheGameQueries) {
  const ArenaData& data = arenaData();
  EXPECT_EQ(data.minimapLayer, layers::minimap);
  EXPECT_EQ(data.massLayer, layers::mass);
  const engine::physics::LayerMatrix& m = data.layerMatrix;
  using layers::bit;
  EXPECT_EQ(m.row(layers::turret), bit(layers::robot)) << "turrets hear robots only";
  EXPECT_EQ(m.row(layers::safezone), bit(layers::robot) | bit(layers::collector));
  EXPECT_EQ(m.row(layers::item), bit(layers::robot) | bit(layers::collector));
  EXPECT_EQ(m.row(layers::collector), bit(layers::mass) | bit(layers::item) | bit(layers::safezone))
      << "collection volumes hear mass, scrap objects and the zone, not the ground, robots or turrets";
  EXPECT_FALSE(m.collides(layers::minimap, layers::turret)) << "fresh parts are not attracted";
  EXPECT_FALSE(m.collides(layers::minimap, layers::robot));
  EXPECT_TRUE(m.collides(layers::minimap, layers::defaultLayer)) << "thrown-off parts land on the ground";
  EXPECT_FALSE(m.collides(layers::mass, layers::turret)) << "a turret's range does not pull in mass";
  EXPECT_TRUE(m.collides(layers::mass, layers::robot)) << "bodies of robots";
  EXPECT_TRUE(m.collides(layers::mass, layers::collector)) << "collection volumes of robots";
  EXPECT_TRUE(m.collides(layers::robot, layers::defaultLayer));
  EXPECT_TRUE(m.collides(layers::robot, layers::robot));
  // This asks just that the mask contains these three layers. That it finds nothing else is
  // checked in the built scene, by LayersMeetAsTheBattleNeeds.
  for (int layer : {layers::robot, layers::item, layers::safezone}) {
    EXPECT_NE(layers::botScanMask & bit(layer), 0u) << layer;
  }
  // A pair must read the same from both sides, or whether two shapes meet would depend on which
  // one is asked first. All 32 layers of a mask are tried, and the first uneven pair ends the
  // test.
  for (int a = 0; a < 32; ++a) {
    for (int b = 0; b < 32; ++b) ASSERT_EQ(m.collides(a, b), m.collides(b, a)) << a << "/" << b;
  }
}

TEST(ArenaTemplates, LayoutsAreStaticGroundWithObstaclesInsideTheArena) {
  const ArenaTemplates& t = arenaTemplates();
  ASSERT_GE(t.layouts.size(), 3u);
  ASSERT_GE(arenaData().groundMaterials.size(), 2u);
  std::set<std::string> names;
  for (const engine::Template* layout : t.layouts) {
    names.insert(layout->name());
    const engine::Entity& root = layout->prototype();
    EXPECT_EQ(root.tag(), "ground") << layout->name();
    ASSERT_FALSE(root.children().empty()) << layout->name();
    for (const engine::Entity* block : root.children()) {
      const engine::BoxCollider* box = block->get<engine::BoxCollider>();
      ASSERT_NE(box, nullptr) << block->name();
      EXPECT_FALSE(box->isTrigger());
      EXPECT_EQ(block->getInParent<engine::RigidBody>(), nullptr) << "static: part of the navigation bake";
      // Blocks are stored relative to the layout root, which the loader places at an offset along
      // z. The scene test below finds it at z -209.2; with that offset a block at local z 309.2
      // stands at z 100 and passes.
      const glm::vec3 p = block->transform().localPosition() + glm::vec3(0, 0, maploader::kLayoutZ);
      EXPECT_TRUE(p.x > 0 && p.x < 200 && p.z > 0 && p.z < 200) << block->name() << " at " << p.x << ", " << p.z;
    }
  }
  // The set drops repeated names, so equal sizes mean that no two layouts share one.
  EXPECT_EQ(names.size(), t.layouts.size());
}

TEST(ArenaTemplates, PropsEffectsAndTheDropAreValid) {
  const ArenaTemplates& t = arenaTemplates();
  ASSERT_FALSE(t.props.empty());
  for (const engine::Template* prop : t.props) {
    const engine::RigidBody* body = prop->stats<engine::RigidBody>();
    ASSERT_NE(body, nullptr) << prop->name() << " drops from its creation height";
    EXPECT_GT(body->mass(), 0);
    EXPECT_NE(prop->stats<engine::BoxCollider>(), nullptr);
  }
  ASSERT_NE(t.landing, nullptr);
  ASSERT_FALSE(t.explosions.empty());
  ASSERT_NE(t.burn, nullptr);
  ASSERT_NE(t.drop, nullptr);
  const engine::Entity& drop = t.drop->prototype();
  EXPECT_EQ(drop.tag(), "item");
  EXPECT_EQ(drop.layer(), layers::item);
  // The pointer is asserted first because the next line reads through it; an EXPECT would go on
  // and crash on a drop without a sphere.
  ASSERT_NE(drop.get<engine::SphereCollider>(), nullptr);
  EXPECT_TRUE(drop.get<engine::SphereCollider>()->isTrigger());
  for (const engine::Template* tmpl : t.all()) EXPECT_NE(tmpl, nullptr);
}

// Reads the prototypes of the templates without building a world, so it covers what a robot is
// made of before any script has run. SCOPED_TRACE adds the template's name to each failure in the
// loop.
TEST(RobotBodies, EveryRobotHasASolidBodyATurretVolumeAndPartsThatTurnToMass) {
  for (const engine::Template* tmpl : robotTemplates()) {
    SCOPED_TRACE(tmpl->name());
    const engine::Entity& root = tmpl->prototype();
    const robotController* rc = root.get<robotController>();
    const healthScript* hs = root.get<healthScript>();
    ASSERT_TRUE(rc && hs);
    EXPECT_EQ(root.tag(), "robot");
    EXPECT_EQ(root.layer(), layers::robot);
    const engine::RigidBody* body = root.get<engine::RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_GT(body->mass(), 0);
    const engine::BoxCollider* solid = root.get<engine::BoxCollider>();
    ASSERT_NE(solid, nullptr);
    EXPECT_FALSE(solid->isTrigger());
    EXPECT_GT(solid->center().y, 0) << "the body stands on the robot's origin";

    const engine::Entity* turret = root.findChild("turret");
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(turret->layer(), layers::turret);
    const engine::SphereCollider* detection = turret->get<engine::SphereCollider>();
    ASSERT_NE(detection, nullptr);
    EXPECT_TRUE(detection->isTrigger());
    // One long-range weapon is enough for the wide sphere: a robot with one long-range and one
    // other weapon needs radius 30, and one with no long-range weapon needs 14. A change to a
    // robot's weapons can therefore call for a change to its turret.
    bool longRange = false;
    for (const Weapons& w : rc->weapons) longRange = longRange || w.wprange == weaponRange::longRange;
    EXPECT_EQ(detection->radius(), longRange ? 30.0f : 14.0f);

    ASSERT_FALSE(hs->botparts.empty());
    // The robot may not list more parts than healthScript's limit for thrown parts.
    EXPECT_LE(hs->botparts.size(), healthScript::kMaxThrownParts);
    // Parts have to hang directly under the root, and carry their massScript already while the
    // robot is whole.
    for (const auto& part : hs->botparts) {
      ASSERT_TRUE(part);
      EXPECT_EQ(part->parent(), &root);
      EXPECT_NE(part->get<massScript>(), nullptr);
      EXPECT_EQ(part->get<engine::Collider>(), nullptr) << "the body and shape come with the destruction";
    }
    EXPECT_FALSE(hs->explosionEffects.empty());
    EXPECT_NE(hs->burnEffect, nullptr);
    EXPECT_NE(hs->item, nullptr);
    ASSERT_NE(root.get<landingScript>(), nullptr);
    EXPECT_EQ(root.get<landingScript>()->effect, arenaTemplates().landing);
  }
  // Compared as sets, so a move type without a body description fails, while several descriptions
  // may share one move type.
  std::set<MoveType> described;
  for (const BodyDescription& b : bodyData().bodies) described.insert(b.movetype);
  EXPECT_EQ(described, (std::set<MoveType>{MoveType::robot, MoveType::spider, MoveType::trak}));
}

// One malformed input for BadContentData. The text is a whole file, either written out or made
// from the embedded one by withReplaced.
struct BadData {
  // Becomes the last part of the test's name, so it must be unique and hold letters, digits and
  // underscores only, as GoogleTest requires.
  const char* name;
  // "arena.json" picks readArenaData; any other value goes to readBodyData.
  const char* file;    // which reader
  std::string text;
  std::string says;    // a part of the reason given
};

class BadContentData : public ::testing::TestWithParam<BadData> {};

// Returns the embedded file with the first match of one piece of text swapped, so that a case
// differs from good data in a single spot. The match is exact, spaces included: reformatting the
// JSON or changing a value used here means changing the case as well. When nothing matches, the
// expectation fails and the text comes back as it was.
std::string withReplaced(const char* file, const std::string& from, const std::string& to) {
  std::string text(embeddedFile(file));
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Each reader returns its own Result type, so the branches copy the error into one string that is
// searched after them. The ASSERTs stop the case before error() is read from a Result that
// succeeded.
TEST_P(BadContentData, IsRefusedWithAReason) {
  const BadData& c = GetParam();
  std::string error;
  // The name is a const char*, so it is wrapped in a string to compare the characters and not the
  // pointers.
  if (std::string(c.file) == "arena.json") {
    const engine::Result<ArenaData> read = readArenaData(c.text);
    ASSERT_FALSE(read);
    error = read.error();
  } else {
    const engine::Result<BodyData> read = readBodyData(c.text);
    ASSERT_FALSE(read);
    error = read.error();
  }
  EXPECT_NE(error.find(c.says), std::string::npos) << error;
}

// The two layer cases break different places of the same entry: "40" replaces the key, which names
// the row, and -1 replaces a member of the list of layers it meets. The misspelt keys, "zon" and
// "siz", stand for a required key that is absent.
INSTANTIATE_TEST_SUITE_P(
    Content, BadContentData,
    ::testing::Values(BadData{"arena_not_json", "arena.json", "{", "parse"},
                      BadData{"arena_layer_out_of_range", "arena.json", withReplaced("arena.json", "\"15\": [8]", "\"40\": [8]"), "no layer 40"},
                      BadData{"arena_met_layer_out_of_range", "arena.json", withReplaced("arena.json", "\"15\": [8]", "\"15\": [-1]"), "no layer -1"},
                      BadData{"arena_no_zone", "arena.json", withReplaced("arena.json", "\"zone\"", "\"zon\""), "zone"},
                      BadData{"arena_obstacle_without_size", "arena.json", withReplaced("arena.json", "\"size\": [16, 4, 4]", "\"siz\": 1"), "size"},
                      BadData{"bodies_mass_is_text", "bodies.json", withReplaced("bodies.json", "\"mass\": 200", "\"mass\": \"heavy\""), "number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContentData, EmbeddedFilesReadCleanly) {
  // The unedited files must pass the same readers; otherwise the refusals above could come from a
  // fault in the data that has nothing to do with the edit.
  const engine::Result<ArenaData> read = readArenaData(embeddedFile("arena.json"));
  ASSERT_TRUE(read) << read.error();
  const engine::Result<BodyData> bodies = readBodyData(embeddedFile("bodies.json"));
  EXPECT_TRUE(bodies) << bodies.error();
  const ArenaData& arena = *read;
  // A 30-robot match should last a few minutes: the zone vanishes in 2 to 6 minutes.
  const float collapse = std::sqrt(3.0f) * arena.zone.initialScale / arena.zone.shrinkspeed;
  // As a made-up example, a scale of 100 shrinking by 1 a second gives 1.732 * 100 / 1, about 173
  // s, which lies within both bounds.
  EXPECT_GT(collapse, 120);
  EXPECT_LT(collapse, 360);
  EXPECT_GT(arena.zone.zoneDamage, 0);
  // The radius in the world is the scale times the collider's own radius. From the middle of a 200
  // by 200 arena to a corner it is 100 * sqrt(2), about 141.4, so a circle around the middle needs
  // at least that much.
  EXPECT_GE(arena.zone.initialScale * arena.zone.colliderRadius, 100 * std::sqrt(2.0f))
      << "the safe zone covers the whole arena at the start";
}

// ---- the scene -----------------------------------------------------------------------------

class ArenaScene : public ::testing::Test {
 protected:
  // The scene has to be registered before it can be loaded by its index. The one step that follows
  // gives the tests a world that has already run a frame. GoogleTest makes a new fixture for each
  // test, so none sees another's changes.
  void SetUp() override {
    registerBattleScene(world);
    world.loadSceneNow(kBattleSceneIndex);
    world.step(kFrame);
  }
  engine::World world;
};

// Which layers each game layer meets in the real battle scene, and what the bot scan sees.
TEST_F(ArenaScene, LayersMeetAsTheBattleNeeds) {
  using layers::bit;
  const uint32_t ground = bit(layers::defaultLayer);
  // A game layer with the exact mask of layers it may meet; the name only labels a failure.
  struct Row {
    const char* name;
    int layer;
    uint32_t meets;
  };
  // Each pair stands in the rows of both its layers: robots list the turret layer and turrets list
  // the robot layer. Letting two of these layers meet, or parting them, takes a change in both
  // rows.
  const Row rows[] = {
      {"robots", layers::robot,
       ground | bit(layers::robot) | bit(layers::turret) | bit(layers::mass) | bit(layers::item) | bit(layers::bullet) |
           bit(layers::safezone)},
      {"turret spheres", layers::turret, bit(layers::robot)},
      // Pieces do not meet each other: a heap of them would cost every step while it lies there.
      {"thrown-off parts", layers::minimap, ground},
      {"mass pieces", layers::mass, ground | bit(layers::robot) | bit(layers::collector)},
      {"items", layers::item, bit(layers::robot) | bit(layers::collector)},
      {"bullets", layers::bullet, ground | bit(layers::robot)},
      {"safe zone", layers::safezone, bit(layers::robot) | bit(layers::collector)},
      {"collection volumes", layers::collector, bit(layers::mass) | bit(layers::item) | bit(layers::safezone)},
  };
  const engine::physics::LayerMatrix& matrix = world.system<engine::PhysicsSystem>()->layers();
  for (const Row& row : rows) EXPECT_EQ(matrix.row(row.layer), row.meets) << row.name;

  // The scan mask over the whole arena finds robots, items and the safe zone and nothing else.
  world.step(kFrame);
  std::set<int> seen;
  // A radius of 400 around the middle reaches far past the corners, which are about 141 away. Many
  // colliders share a layer, and the set keeps each layer once.
  for (engine::Collider* c : world.system<engine::PhysicsSystem>()->overlapSphere({100, 0, 100}, 400, layers::botScanMask)) {
    seen.insert(c->entity().layer());
  }
  EXPECT_EQ(seen, (std::set<int>{layers::robot, layers::item, layers::safezone}));
}

TEST_F(ArenaScene, HasOnePoolForBulletsAndEffects) {
  const auto pools = world.findObjectsOfType<ObjectPool>(true);
  ASSERT_EQ(pools.size(), 1u);
  EXPECT_EQ(&battlePool(world), pools[0]);
  EXPECT_EQ(&ObjectPool::current(world), pools[0]);
  std::vector<const engine::Template*> expected = combatPoolTemplates();
  expected.push_back(arenaTemplates().landing);
  expected.insert(expected.end(), arenaTemplates().explosions.begin(), arenaTemplates().explosions.end());
  // Vectors compare in order as well as content: combat templates first, then the landing effect,
  // then the explosions.
  EXPECT_EQ(pools[0]->templates, expected);
}

TEST_F(ArenaScene, BakesTheMeshBeforeTheDropInAndRobotsStandAboveIt) {
  const engine::NavigationSystem* nav = world.system<engine::NavigationSystem>();
  ASSERT_NE(nav, nullptr);
  ASSERT_TRUE(nav->mesh().valid());
  const auto robots = world.findAllWithTag("robot");
  // The one extra robot is the player's.
  ASSERT_EQ(robots.size(), size_t(battleSetup().computerRobots + 1));
  std::set<std::pair<int, int>> spots;
  for (engine::Entity* robot : robots) {
    const glm::vec3 p = robot->transform().position();
    EXPECT_NEAR(p.y, 7, 0.05);
    // Robots are still near height 7 after the setup's frame, so the point is dropped to y = 0
    // before the mesh is searched within 0.5 of it.
    const auto onMesh = nav->nearestPoint({p.x, 0, p.z}, 0.5f);
    ASSERT_TRUE(onMesh) << p.x << ", " << p.z;
    // Cutting to whole numbers sorts robots into cells one unit wide: x 12.3 and 12.9 at the same
    // z count as one spot. With 30 robots, at least 16 spots are needed.
    spots.insert({int(p.x), int(p.z)});
  }
  EXPECT_GT(spots.size(), robots.size() / 2) << "spread over the arena, not stacked at the fallback point";
}

TEST_F(ArenaScene, HoldsTheArenaTheZoneAndTheSupplies) {
  const ArenaData& data = arenaData();
  // The scene's matrix is the arena's table as it stands, bullets included: nothing sets it after.
  EXPECT_EQ(world.system<engine::PhysicsSystem>()->layers(), data.layerMatrix);
  engine::Entity* arena = world.findWithTag("ground");
  ASSERT_NE(arena, nullptr);
  // The ground is met at y = 0 with an upward normal all round the arena, in the margin outside
  // the walls where no prop stands.
  engine::Collider* groundShape = arena->findChild("ground")->get<engine::Collider>();
  ASSERT_NE(groundShape, nullptr);
  // Halfway between the wall's thickness and the outer edge of the margin. With a wall of 2 and a
  // margin of 10 it would be 2 + 0.5 * 8 = 6 units outside the arena.
  const float out = data.wallThickness + 0.5f * (data.arenaMargin - data.wallThickness);
  const float s = data.arenaSize;
  for (const glm::vec2 xz : {glm::vec2(-out, -out), glm::vec2(s + out, 0.5f * s), glm::vec2(0.3f * s, s + out),
                             glm::vec2(-data.arenaMargin + 0.1f, s + data.arenaMargin - 0.1f)}) {
    // The ray starts at y = 50 and is 100 long, so it would also find ground lying too low, down
    // to y = -50, and the height check would then report it. The mask lets it hit layer 0 only.
    const auto hit = world.system<engine::PhysicsSystem>()->raycast({xz.x, 50, xz.y}, {0, -1, 0}, 100, 1u << 0);
    ASSERT_TRUE(hit) << xz.x << ", " << xz.y;
    EXPECT_EQ(hit->collider, groundShape) << xz.x << ", " << xz.y;
    EXPECT_NEAR(hit->point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f);
  }
  maploader* loader = world.findObjectOfType<maploader>();
  ASSERT_NE(loader, nullptr);
  ASSERT_NE(loader->layout(), nullptr);
  EXPECT_EQ(loader->layout()->transform().position(), glm::vec3(0, 0, -209.2f));
  ASSERT_TRUE(loader->Ground);
  ASSERT_NE(loader->Ground->sharedMaterial, nullptr) << "the ground got one of the materials";
  // Any of the listed materials will do, so the test does not depend on which one was chosen.
  std::set<std::string> names;
  for (const GroundMaterial& m : data.groundMaterials) names.insert(m.name);
  EXPECT_EQ(names.count(loader->Ground->sharedMaterial->name), 1u);

  int props = 0;
  for (const auto& e : world.entities()) {
    // A prop is known by the template it was built from, not by name or tag; each match adds 1,
    // and an entity made from anything else adds 0.
    for (const engine::Template* prop : arenaTemplates().props) props += e->sourceTemplate() == prop;
  }
  EXPECT_EQ(props, 100);

  engine::Entity* zoneObject = world.findWithTag("zone");
  ASSERT_NE(zoneObject, nullptr);
  zoneScript* zone = zoneObject->get<zoneScript>();
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->safezone.get(), world.findWithTag("safezone"));
  EXPECT_EQ(zone->nextzone.get(), world.findWithTag("nextzone"));
  EXPECT_EQ(zone->safezone->layer(), layers::safezone);
  EXPECT_FLOAT_EQ(zone->shrinkspeed, data.zone.shrinkspeed);
  // The local position is the offset from the marker's parent, so the limit of 170 holds relative
  // to that parent and not to the arena's corner.
  const glm::vec3 marker = zone->nextzone->transform().localPosition();
  EXPECT_TRUE(std::abs(marker.x) <= 170 && std::abs(marker.z) <= 170);
  EXPECT_EQ(world.findAllWithTag("wallpulse").size(), size_t(data.zone.wallPieces));

  // Every robot must already hold the scene's one zone after the setup's frame, while isinSafe
  // below is read after a further step.
  for (engine::Entity* robot : world.findAllWithTag("robot")) {
    EXPECT_EQ(robot->get<healthScript>()->zoneInUse(), zone);
  }
  world.step(kFrame);
  for (engine::Entity* robot : world.findAllWithTag("robot")) {
    EXPECT_TRUE(robot->get<healthScript>()->isinSafe) << "everyone starts inside the safe zone";
  }
  EXPECT_EQ(world.findAllWithTag("item").size(), size_t(supplyData().itemNumber));
  const SupplyData& supplies = supplyData();
  // The four rarities are counted together, so the test fixes the total and not the share of each.
  // The tag and the robotGetter component must both give that number.
  const size_t supplyRobots =
      size_t(supplies.itemBotLegendary + supplies.itemBotEpic + supplies.itemBotRare + supplies.itemBotCommon);
  EXPECT_EQ(world.findAllWithTag("itembot").size(), supplyRobots);
  EXPECT_EQ(world.findObjectsOfType<robotGetter>().size(), supplyRobots);
  for (robotGetter* point : world.findObjectsOfType<robotGetter>()) {
    const glm::vec3 p = point->transform().position();
    EXPECT_TRUE(p.x >= 0 && p.x <= 200 && p.z >= 0 && p.z <= 200) << "placed on the mesh, not at the fallback point";
  }
}

}  // namespace
}  // namespace kestrune::content
