/*
 * Checks the game's robot templates as content, the robots spawned from them, and how bad robot
 * data is refused. The plain tests share the list from robotTemplates(), and one of them passes
 * each entry through a helper that inspects the template's prototype without spawning it. Only the
 * copy test needs a World, where it spawns one template twice and checks that data and references
 * stay within each robot. The bad-data cases hand JSON text straight to makeRobotTemplates and do
 * not use the shared list.
 */
#include <set>

#include <gtest/gtest.h>

#include "ai/newaimovment.h"
#include "ai/playerMovment.h"
#include "battle/fakenames.h"
#include "battle/healthScript.h"
#include "battle/robotController.h"
#include "combat/weapon.h"
#include "content/RobotTemplates.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "presentation/groupcolor.h"

namespace kestrune::content {
namespace {

// Every rule a robot template must meet to be valid content: the level table reads weapons 0 and
// 1, upgrade parts 0 to 5 and extra weapon 0; supply robots stand idle until captured.
void expectValidRobot(const engine::Template& tmpl) {
  // Adds the template's name to each failure below, since the caller runs this helper in a loop
  // and a line number alone would not tell which robot failed.
  SCOPED_TRACE(tmpl.name());
  const engine::Entity& root = tmpl.prototype();
  const robotController* rc = root.get<robotController>();
  // A failed ASSERT leaves only this helper, so the caller still goes on to the next template.
  ASSERT_NE(rc, nullptr);
  EXPECT_EQ(root.tag(), "robot");
  EXPECT_EQ(rc->botstate, robotState::non);
  EXPECT_GT(rc->health, 0);
  EXPECT_GE(rc->weapons.size(), 2u);
  for (size_t i = 0; i < rc->weapons.size(); ++i) {
    const Weapons& w = rc->weapons[i];
    // A weapon with reloadTime 0, bulletcount 3 and shootspeed 0 sums to 0 and fails; either a
    // reload time or a shot interval is enough to pass.
    EXPECT_NE(w.reloadTime + w.bulletcount * w.shootspeed, 0) << "weapon " << i << " would fire without pause";
    EXPECT_GT(w.bulletDamage, 0) << i;
    EXPECT_GT(w.bulletSpeed, 0) << i;
    EXPECT_TRUE(w.wprange == weaponRange::medRange || w.wprange == weaponRange::longRange) << i;
  }
  ASSERT_GE(rc->robotups.size(), 6u);
  for (const auto& part : rc->robotups) {
    ASSERT_TRUE(part);
    EXPECT_FALSE(part->activeSelf()) << part->name() << " must be hidden until its level";
    EXPECT_TRUE(part->isDescendantOf(root));
  }
  ASSERT_GE(rc->wpups.size(), 1u);
  for (const auto& extra : rc->wpups) {
    ASSERT_TRUE(extra);
    EXPECT_FALSE(extra->enabled()) << "extra weapons join with a level-up";
  }

  const engine::Entity* turret = root.findChild("turret");
  ASSERT_NE(turret, nullptr);
  std::vector<weapon*> guns;
  turret->getAllInChildren(guns, true);
  EXPECT_GE(guns.size(), 3u);
  std::set<int> numbers;
  for (const weapon* gun : guns) {
    EXPECT_EQ(gun->robotRC, rc);
    EXPECT_GE(gun->wpNumber, 0);
    EXPECT_LT(size_t(gun->wpNumber), rc->weapons.size());
    EXPECT_TRUE(gun->spawnPoint);
    numbers.insert(gun->wpNumber);
  }
  // The set drops repeats, so guns numbered 0, 1, 1 leave two numbers for three guns and fail.
  // With at least three guns, each numbered below weapons.size(), a valid robot needs three weapon
  // records, more than the two asked for above.
  EXPECT_EQ(numbers.size(), guns.size()) << "each gun has its own record";

  EXPECT_NE(root.get<healthScript>(), nullptr);
  EXPECT_NE(root.get<playerMovment>(), nullptr);
  EXPECT_NE(root.get<newaimovment>(), nullptr);
  EXPECT_NE(root.get<groupcolor>(), nullptr);
  const fakenames* names = root.get<fakenames>();
  ASSERT_NE(names, nullptr);
  EXPECT_TRUE(names->playername);
  EXPECT_TRUE(rc->levelimg);
  EXPECT_TRUE(rc->uilevel);
  EXPECT_TRUE(root.get<healthScript>()->healtbar);
}

TEST(RobotTemplates, EveryTemplateIsValidContent) {
  const auto& templates = robotTemplates();
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(templates.empty());
  for (const engine::Template* tmpl : templates) expectValidRobot(*tmpl);
}

TEST(RobotTemplates, CatalogueCoversEveryRarityAndMoveTypeWithDistinctNames) {
  std::set<robotType> rarities;
  std::set<MoveType> moves;
  std::set<std::string> names;
  for (const engine::Template* tmpl : robotTemplates()) {
    const robotController* rc = tmpl->stats<robotController>();
    ASSERT_NE(rc, nullptr);
    rarities.insert(rc->robottype);
    moves.insert(rc->movetype);
    names.insert(tmpl->name());
  }
  // Set equality works both ways: a rarity that no template has fails, and so does a value outside
  // these four.
  EXPECT_EQ(rarities, (std::set<robotType>{robotType::common, robotType::rare, robotType::epic, robotType::legendary}));
  EXPECT_EQ(moves, (std::set<MoveType>{MoveType::robot, MoveType::spider, MoveType::trak}));
  // Two templates with one name would make the set smaller than the list, and a lookup by name
  // could not tell them apart.
  EXPECT_EQ(names.size(), robotTemplates().size());
  EXPECT_EQ(robotTemplate("no such robot"), nullptr);
  ASSERT_NE(robotTemplate(robotTemplates().front()->name()), nullptr);
}

TEST(RobotTemplates, SpawnedRobotsAreIndependentCopies) {
  engine::World world;
  const engine::Template& tmpl = *robotTemplates().front();
  robotController& a = *world.spawn(tmpl).get<robotController>();
  robotController& b = *world.spawn(tmpl).get<robotController>();
  // 99 is only a marker: if the weapon records were shared, it would show up in the other robot or
  // in the template.
  a.weapons[0].shootspeed = 99;
  EXPECT_NE(b.weapons[0].shootspeed, 99);
  EXPECT_NE(tmpl.stats<robotController>()->weapons[0].shootspeed, 99);
  // Each copy's references point into its own tree.
  EXPECT_TRUE(a.robotups[0]->isDescendantOf(a.entity()));
  EXPECT_TRUE(b.wpups[0]->entity().isDescendantOf(b.entity()));
  // Each robot has its own sound source for its guns, fetched on creation.
  ASSERT_TRUE(a.audiosoruce);
  EXPECT_EQ(a.audiosoruce.get(), a.get<engine::AudioSource>());
  EXPECT_EQ(b.audiosoruce.get(), b.get<engine::AudioSource>());
  EXPECT_NE(a.audiosoruce.get(), b.audiosoruce.get());
}

struct BadDataCase {
  const char* name;
  const char* json;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadDataCase. The suite has no name generator, so its tests are numbered 0 to 4 and this gives
// the readable name.
void PrintTo(const BadDataCase& c, std::ostream* os) { *os << c.name; }

class BadRobotData : public ::testing::TestWithParam<BadDataCase> {};

TEST_P(BadRobotData, GivesNoTemplatesAndAReason) {
  const auto made = makeRobotTemplates(GetParam().json);
  EXPECT_FALSE(made);
  EXPECT_FALSE(made.error().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Content, BadRobotData,
    ::testing::Values(BadDataCase{"NotJson", "{ robots: "},
                      BadDataCase{"NoRobots", R"({"upgradeParts": []})"},
                      BadDataCase{"MissingHealth",
                                  R"({"upgradeParts": [], "robots": [{"name": "x", "robottype": 0, "movetype": 0,
                                      "moveSpeed": 1, "moveTrunSpeed": 1, "turretTurnSpeed": 1,
                                      "weapons": [], "extraWeapons": []}]})"},
                      BadDataCase{"WrongType", R"({"upgradeParts": [], "robots": [{"name": 3}]})"},
                      BadDataCase{"IntervalRowMissing", R"({"upgradeParts": [], "robots": [],
                                      "fireIntervals": {"byLevel": [[0.4, 0.4]], "playerFirst": 0.35}})"}));

TEST(RobotTemplates, EveryRobotCarriesTheOneLevelIntervalTable) {
  const std::shared_ptr<const FireIntervals>& table = robotTemplates().front()->stats<robotController>()->fireIntervals;
  ASSERT_TRUE(table);
  // Levels count from 0 to kTopLevel inclusive, hence one row more than the top level.
  ASSERT_EQ(table->byLevel.size(), size_t(robotController::kTopLevel + 1));
  EXPECT_FLOAT_EQ(table->byLevel[0][0], 0.4f);
  EXPECT_FLOAT_EQ(table->playerFirst, 0.35f);
  for (const engine::Template* tmpl : robotTemplates()) {
    // Comparing shared pointers compares addresses, so a separate table with equal numbers would
    // fail here.
    EXPECT_EQ(tmpl->stats<robotController>()->fireIntervals, table) << tmpl->name() << ": shared, not a copy";
  }
}

}  // namespace
}  // namespace kestrune::content
