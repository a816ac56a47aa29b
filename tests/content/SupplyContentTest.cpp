// The supply content: data, templates valid by the game's rules, the robots' collection volume,
// and the supplies of the battle scene.
#include <string>

#include <gtest/gtest.h>

#include "tests/content/SeededBattle.h"

#include "battle/BattleLayers.h"
#include "battle/collectMass.h"
#include "battle/hitExplodeScript.h"
#include "battle/itemSpawner.h"
#include "battle/itemscript.h"
#include "battle/massScript.h"
#include "battle/robotController.h"
#include "battle/robotGetter.h"
#include "battle/rotateItem.h"
#include "content/BattleScene.h"
#include "content/EmbeddedData.h"
#include "content/RobotTemplates.h"
#include "content/SupplyContent.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"

namespace kestrune::content {
namespace {

// Seconds per step, the same length startBattle uses for its first frame.
constexpr float kFrame = 0.02f;

TEST(SupplyContent, EmbeddedDataIsReadable) {
  const engine::Result<SupplyData> read = readSupplyData(embeddedFile("supplies.json"));
  // An assertion and not an expectation: the value may only be taken out of the result once the
  // read has succeeded.
  ASSERT_TRUE(read) << read.error();
  const SupplyData& data = *read;
  // These totals are pinned to supplies.json. A change of itemNumber there also needs the search
  // texts of the BadSupplyData cases changed, since they look for the 40.
  EXPECT_EQ(data.itemNumber, 40);
  EXPECT_EQ(data.itemBotLegendary + data.itemBotEpic + data.itemBotRare + data.itemBotCommon, 20);
  EXPECT_FALSE(data.scrap.empty());
  // The data the game works with is compared with the fresh read from the same embedded file.
  EXPECT_EQ(supplyData().scrap.size(), data.scrap.size());
}

TEST(SupplyContent, ItemTemplateIsATaggedTriggerWithItsLooksAndEffect) {
  // The prototype is inspected directly, so no world is needed and nothing has been stepped.
  const engine::Entity& root = itemTemplate().prototype();
  EXPECT_EQ(root.tag(), "item");
  EXPECT_EQ(root.layer(), layers::item);
  const engine::SphereCollider* trigger = root.get<engine::SphereCollider>();
  ASSERT_NE(trigger, nullptr);
  EXPECT_TRUE(trigger->isTrigger());
  const itemscript* script = root.get<itemscript>();
  ASSERT_NE(script, nullptr);
  // Compares addresses: the script must point at the one shared template, and an equal copy would
  // not do.
  EXPECT_EQ(script->healtheffect, &healEffectTemplate());
  ASSERT_TRUE(script->healthchild.wasSet());
  ASSERT_TRUE(script->shildchild.wasSet());
  ASSERT_TRUE(script->ammochild.wasSet());
  EXPECT_NE(root.getInChildren<rotateItem>(true), nullptr);
}

TEST(SupplyContent, CapturePointHasTriggerRingFourHexagonsAndLabel) {
  const engine::Entity& root = capturePointTemplate().prototype();
  EXPECT_EQ(root.layer(), layers::item);
  ASSERT_NE(root.get<engine::SphereCollider>(), nullptr);
  EXPECT_TRUE(root.get<engine::SphereCollider>()->isTrigger());
  const robotGetter* getter = root.get<robotGetter>();
  ASSERT_NE(getter, nullptr);
  ASSERT_TRUE(getter->circleImage.wasSet());
  EXPECT_EQ(getter->circleImage->fillMethod, engine::ui::FillMethod::radial);
  // The ring starts empty.
  EXPECT_FLOAT_EQ(getter->circleImage->fillAmount, 0.0f);
  // Pointers to the four members let one loop check them all; each reference must be set before it
  // is followed to its entity.
  for (const auto* hex : {&getter->hex_common, &getter->hex_rare, &getter->hex_epic, &getter->hex_legendary}) {
    ASSERT_TRUE(hex->wasSet());
    EXPECT_FALSE((*hex)->activeSelf());
  }
  EXPECT_TRUE(getter->robotname.wasSet());
  // The template names no robot. In a battle each point refers to its own idle robot, which
  // captureABody reads from this field.
  EXPECT_FALSE(getter->itembot.wasSet());
}

TEST(SupplyContent, ScrapObjectsHoldMassPiecesWithoutBodiesThatAreNotYetCollectable) {
  // A loop over an empty list would pass without checking anything, so the list must hold
  // something first; the children of each heap are checked the same way below.
  ASSERT_FALSE(scrapTemplates().empty());
  for (const engine::Template* tmpl : scrapTemplates()) {
    SCOPED_TRACE(tmpl->name());
    const engine::Entity& root = tmpl->prototype();
    ASSERT_NE(root.get<hitExplodeScript>(), nullptr);
    ASSERT_NE(root.get<engine::SphereCollider>(), nullptr);
    EXPECT_TRUE(root.get<engine::SphereCollider>()->isTrigger());
    EXPECT_EQ(root.get<engine::RigidBody>(), nullptr) << "the volume stays put when the pieces fly";
    ASSERT_FALSE(root.children().empty());
    for (const engine::Entity* piece : root.children()) {
      ASSERT_NE(piece->get<massScript>(), nullptr);
      EXPECT_EQ(piece->get<engine::RigidBody>(), nullptr) << "a waiting heap costs the physics nothing";
      EXPECT_EQ(piece->get<engine::BoxCollider>(), nullptr) << "nor joins the heap's volume";
      // While the heap waits, its pieces are on neither the item nor the collector layer.
      EXPECT_EQ(piece->layer(), layers::minimap);
    }
    EXPECT_GT(root.get<hitExplodeScript>()->pieceMass, 0.0f) << "what the burst gives each piece";
  }
}

TEST(SupplyContent, EveryCatalogueRobotHasACollectionVolumeAndAnUpgradeEffect) {
  for (const engine::Template* tmpl : robotTemplates()) {
    SCOPED_TRACE(tmpl->name());
    const engine::Entity& root = tmpl->prototype();
    EXPECT_NE(root.get<collectMass>(), nullptr);
    // The component sits on the root, while the trigger sits on a child of the same name; both are
    // needed.
    const engine::Entity* volume = root.findChild("collectMass");
    ASSERT_NE(volume, nullptr);
    // With a layer of its own, the volume can have its collisions switched apart from the robot's
    // body, as the stocking test below does.
    EXPECT_EQ(volume->layer(), layers::collector);
    EXPECT_NE(volume->tag(), "robot") << "items and capture points must not answer to it";
    ASSERT_NE(volume->get<engine::SphereCollider>(), nullptr);
    EXPECT_TRUE(volume->get<engine::SphereCollider>()->isTrigger());
    EXPECT_EQ(root.get<robotController>()->upgradeEffect, &upgradeEffectTemplate());
    // These are lower bounds, so a robot may have more upgrades or weapons without a change here.
    EXPECT_GE(root.get<robotController>()->robotups.size(), 6u);
    EXPECT_GE(root.get<robotController>()->wpups.size(), 1u);
    EXPECT_GE(root.get<robotController>()->weapons.size(), 2u);
  }
}

TEST(SupplyContent, CollectMassFindsItsRobot) {
  engine::World world;
  // Uses a spawned robot and not the prototype, and takes no step: the controller must be found as
  // soon as the robot exists.
  engine::Entity& bot = world.spawn(*robotTemplates().front());
  EXPECT_EQ(bot.get<collectMass>()->controller(), bot.get<robotController>());
}

TEST(SupplyContent, LooksAndEffectsHaveSomethingToDraw) {
  const itemscript* item = itemTemplate().stats<itemscript>();
  for (const auto* look : {&item->healthchild, &item->shildchild, &item->ammochild}) {
    EXPECT_NE((*look)->get<engine::MeshRenderer>(), nullptr) << (*look)->name();
  }
  for (const engine::Template* effect : {&healEffectTemplate(), &upgradeEffectTemplate()}) {
    const engine::ParticleSystem* particles = effect->stats<engine::ParticleSystem>();
    ASSERT_NE(particles, nullptr) << effect->name();
    EXPECT_FALSE(particles->settings().loop) << "a one-shot effect";
    // With looping off, an effect without a burst could pass the check above and still show
    // nothing.
    EXPECT_GT(particles->settings().burst, 0);
  }
  for (const engine::Template* tmpl : scrapTemplates()) {
    for (const engine::Entity* piece : tmpl->prototype().children()) {
      // The mesh hangs on a child named "look", not on the piece itself, so renaming that child
      // breaks this lookup.
      const engine::Entity* look = piece->findChild("look");
      ASSERT_NE(look, nullptr);
      EXPECT_NE(look->get<engine::MeshRenderer>(), nullptr);
      // The test of the pieces above looks only at the piece itself; this covers the child that
      // carries the mesh.
      EXPECT_EQ(look->get<engine::BoxCollider>(), nullptr);
    }
  }
}

// One case is a single edit of the valid file, so a refusal can be put down to that edit alone.
struct BadSupplyCase {
  const char* name;
  const char* from;  // text replaced in the embedded file
  const char* to;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const BadSupplyCase& c, std::ostream* os) { *os << c.name; }

class BadSupplyData : public ::testing::TestWithParam<BadSupplyCase> {};

TEST_P(BadSupplyData, IsRefusedWithAReason) {
  std::string text(embeddedFile("supplies.json"));
  // Finds the first occurrence only, so NotJson changes just the opening brace of the document.
  const size_t at = text.find(GetParam().from);
  // The search is exact, spaces included. If supplies.json is reformatted the case stops here,
  // before replace is given a position past the end and throws.
  ASSERT_NE(at, std::string::npos);
  text.replace(at, std::string(GetParam().from).size(), GetParam().to);
  const engine::Result<SupplyData> read = readSupplyData(text);
  EXPECT_FALSE(read);
  EXPECT_FALSE(read.error().empty());
}

// The cases go from syntax to meaning: text that is not JSON, a missing key, a wrong type, then
// well-formed values out of range. The last argument makes the case name part of the test name, so
// each name must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Content, BadSupplyData,
    ::testing::Values(BadSupplyCase{"NotJson", "{", "{ item: "},
                      BadSupplyCase{"MissingKey", "\"collectionRadius\"", "\"collectRadius\""},
                      BadSupplyCase{"WrongType", "\"itemNumber\": 40", "\"itemNumber\": \"forty\""},
                      BadSupplyCase{"NegativeCount", "\"itemNumber\": 40", "\"itemNumber\": -1"},
                      BadSupplyCase{"ZeroRadius", "\"collectionRadius\": 8.0", "\"collectionRadius\": 0"},
                      BadSupplyCase{"ScrapWithoutPieces", "\"pieces\": [[-0.4, 0.35, 0], [0.4, 0.35, 0], [0, 1.1, 0]]",
                                    "\"pieces\": []"}),
    [](const ::testing::TestParamInfo<BadSupplyCase>& info) { return std::string(info.param.name); });

TEST(SupplyContent, BattleSceneIsStockedWithItemsSupplyRobotsAndScrap) {
  engine::World world;
  registerBattleScene(world);
  world.loadSceneNow(kBattleSceneIndex);
  // What is stocked, before anything is touched: a robot dropped beside a scrap heap would collect
  // it at once.
  world.ensureSystem<engine::PhysicsSystem>().setCollides(layers::item, layers::robot, false);
  // A robot reaches items through its body and through its collection volume, which are on
  // different layers, so both pairs are switched off. This has to happen before the first step,
  // which would already let them touch.
  world.ensureSystem<engine::PhysicsSystem>().setCollides(layers::item, layers::collector, false);
  world.step(kFrame);
  const SupplyData& data = supplyData();
  EXPECT_EQ(world.findAllWithTag("item").size(), size_t(data.itemNumber));
  // The four rarities add up to 20 in the embedded data.
  EXPECT_EQ(world.findAllWithTag("itembot").size(),
            size_t(data.itemBotLegendary + data.itemBotEpic + data.itemBotRare + data.itemBotCommon));
  // Every idle robot has a capture point, so the two counts must match.
  EXPECT_EQ(world.findObjectsOfType<robotGetter>().size(), world.findAllWithTag("itembot").size());
  EXPECT_EQ(world.findObjectsOfType<hitExplodeScript>().size(), size_t(data.scrapObjects));
  ASSERT_NE(world.findObjectOfType<itemSpawner>(), nullptr);
  const SupplySummary summary = supplySummary(world);
  EXPECT_EQ(summary.itemsLeft, data.itemNumber);
  EXPECT_EQ(summary.idleRobots, int(world.findAllWithTag("itembot").size()));
  EXPECT_EQ(summary.highestLevel, 0);
  EXPECT_EQ(summary.massCollected, 0);
  // The mass is set by hand, and the step gives the battle a frame to act on it. As the summary
  // counted 0 before and collisions with items are still off, the whole 230 comes from this robot,
  // and it is enough for level 2 but not for level 3.
  world.findWithTag("robot")->get<robotController>()->collectedMass = 230;
  world.step(kFrame);
  EXPECT_EQ(supplySummary(world).highestLevel, 2);
  EXPECT_EQ(supplySummary(world).massCollected, 230);
}

TEST(SupplyContent, SameSeedStocksTheSameBattle) {
  auto positions = [](uint64_t seed) {
    // Each call builds and drops a world of its own, so nothing carries over from one to the next;
    // the list holds copied text and outlives the world.
    const auto world = startBattle(seed);
    std::vector<std::string> out;
    for (const engine::Entity* e : world->findAllWithTag("itembot")) {
      const glm::vec3 p = e->transform().position();
      // An entry reads as the name, then x and z with six decimals; height is left out. The order
      // of the list counts too, so the robots must also be found in the same order.
      out.push_back(e->get<robotController>()->robotName + "@" + std::to_string(p.x) + "," + std::to_string(p.z));
    }
    return out;
  };
  EXPECT_EQ(positions(5), positions(5));
}

}  // namespace
}  // namespace kestrune::content
