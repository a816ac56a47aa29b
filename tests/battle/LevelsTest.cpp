// The level step: the level table, announcements, and the fire intervals across a capture.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/hitExplodeScript.h"
#include "battle/massScript.h"
#include "battle/robotGetter.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/physics/SphereCollider.h"
#include "tests/battle/SupplyFixture.h"

namespace kestrune::testing {
namespace {

// Two ways to read a level change off a robot: which upgrade parts are visible and how many
// upgrade effects hang on it.
class Levels : public SupplyFixture {
 protected:
  // Returns indices into robotups. Part i belongs to level i + 1, so level 1 shows part 0.
  std::set<int> shownParts(const robotController& rc) const {
    std::set<int> shown;
    for (size_t i = 0; i < rc.robotups.size(); ++i) {
      if (rc.robotups[i]->activeSelf()) shown.insert(int(i));
    }
    return shown;
  }
  // Recognises an effect by the template it was made from, not by name, and looks at direct
  // children alone.
  size_t upgradeEffects(const engine::Entity& bot) const {
    size_t n = 0;
    for (const engine::Entity* child : bot.children()) {
      n += child->sourceTemplate() == &content::upgradeEffectTemplate() ? 1 : 0;
    }
    return n;
  }
};

// One row: the mass and driver of a robot, and what it should show one frame after getting that
// mass at level 0.
struct LevelCase {
  int mass;
  robotState state;
  int level;
  float bar;
  std::string text;  // the level label; "1" is the template's own text
  // Seconds between shots for weapons 0 and 1; weapon 2 is checked against a fixed 0.5.
  float first, second;
  std::set<int> shown;
  bool extraGun;
};

class LevelTable : public Levels, public ::testing::WithParamInterface<LevelCase> {};

// Mass is written straight into the controller, so a row can leap over several levels in a single
// frame. Such a leap counts as one announcement: from 0 to 500 the robot reaches level 5 with one
// upgrade effect, not five.
TEST_P(LevelTable, MassGivesLevelBarPartsAndIntervals) {
  const LevelCase& c = GetParam();
  engine::Entity& bot = spawnBot({.state = c.state}, {20, 0, 20});
  world.step(kFrame);  // one frame at level 0 first, as every robot has
  robotController& rc = rcOf(bot);
  rc.collectedMass = c.mass;
  world.step(kFrame);
  EXPECT_EQ(rc.curLevel, c.level);
  EXPECT_NEAR(rc.levelimg->fillAmount, c.bar, 1e-5f);
  EXPECT_EQ(rc.uilevel->text, c.text);
  EXPECT_FLOAT_EQ(rc.weapons[0].shootspeed, c.first);
  EXPECT_FLOAT_EQ(rc.weapons[1].shootspeed, c.second);
  EXPECT_FLOAT_EQ(rc.weapons[2].shootspeed, 0.5f) << "only the first two guns change";
  EXPECT_EQ(shownParts(rc), c.shown) << "a jump shows only the reached level's part";
  EXPECT_EQ(rc.wpups[0]->enabled(), c.extraGun);
  EXPECT_EQ(upgradeEffects(bot), c.level > 0 ? 1u : 0u);
}

const robotState ai = robotState::ai;
const robotState player = robotState::player;
// Each 100 mass is a level up to 6, the bar shows the remainder and the label is the level plus
// one: 350 gives level 3, bar 0.5, label "4". Above 600 the level stays at 6 while the bar fills
// once: 650 gives 0.5, and 1000 is capped at 1. The player's faster first gun (0.35 against 0.4)
// is visible at levels 0 and 1. The extra gun is on just in the rows that land on level 1.
INSTANTIATE_TEST_SUITE_P(
    Mass, LevelTable,
    ::testing::Values(LevelCase{0, ai, 0, 0.0f, "1", 0.4f, 0.4f, {}, false},
                      LevelCase{0, player, 0, 0.0f, "1", 0.35f, 0.4f, {}, false},
                      LevelCase{99, ai, 0, 0.99f, "1", 0.4f, 0.4f, {}, false},
                      LevelCase{100, ai, 1, 0.0f, "2", 0.4f, 0.4f, {0}, true},
                      LevelCase{100, player, 1, 0.0f, "2", 0.35f, 0.4f, {0}, true},
                      LevelCase{199, ai, 1, 0.99f, "2", 0.4f, 0.4f, {0}, true},
                      LevelCase{200, ai, 2, 0.0f, "3", 0.3f, 0.4f, {1}, false},
                      LevelCase{350, player, 3, 0.5f, "4", 0.3f, 0.3f, {2}, false},
                      LevelCase{499, ai, 4, 0.99f, "5", 0.2f, 0.3f, {3}, false},
                      LevelCase{500, ai, 5, 0.0f, "6", 0.15f, 0.2f, {4}, false},
                      LevelCase{600, ai, 6, 0.0f, "7", 0.15f, 0.2f, {5}, false},
                      LevelCase{650, ai, 6, 0.5f, "7", 0.15f, 0.2f, {5}, false},
                      LevelCase{1000, player, 6, 1.0f, "7", 0.15f, 0.2f, {5}, false}));

// The counterpart of the table: levels are reached one after another, so what level 1 switched on
// is still there at level 2. Both part 0 and the extra gun stay, whereas a direct jump to 200
// shows part 1 alone.
TEST_F(Levels, ClimbingAnnouncesEachLevelOnceAndKeepsLowerParts) {
  engine::Entity& bot = spawnBot({.state = ai}, {20, 0, 20});
  robotController& rc = rcOf(bot);
  rc.collectedMass = 99;
  world.step(kFrame);
  EXPECT_EQ(upgradeEffects(bot), 0u);
  rc.collectedMass = 100;
  world.step(kFrame);
  EXPECT_EQ(rc.uilevel->text, "2");
  EXPECT_EQ(upgradeEffects(bot), 1u);
  // The newest child is last in the list, so this is the effect that was just attached.
  const engine::Entity* effect = bot.children().back();
  EXPECT_NEAR(effect->transform().eulerAngles().x, 270.0f, 1e-3f);
  // Still level 1, since 160 is below 200; three frames show that the announcement is not repeated
  // while the level holds.
  rc.collectedMass = 160;
  world.steps(3, kFrame);
  EXPECT_EQ(upgradeEffects(bot), 1u) << "no new level, no announcement";
  rc.collectedMass = 200;
  world.step(kFrame);
  EXPECT_EQ(rc.uilevel->text, "3");
  EXPECT_EQ(shownParts(rc), (std::set<int>{0, 1}));
  EXPECT_TRUE(rc.wpups[0]->enabled()) << "nothing disables the extra gun again";
  EXPECT_EQ(upgradeEffects(bot), 2u);
  // Waits slightly longer than the effect's configured lifetime, so that both effects have run
  // out.
  seconds(content::supplyData().upgradeEffectSeconds + 0.1);
  EXPECT_EQ(upgradeEffects(bot), 0u) << "the effects play once and go";
}

// A far-away scrap object with 200 pieces pays its toucher at once: 50 → 250 in one frame.
TEST_F(Levels, FromFiftyToTwoHundredFiftyInOneFrameSkipsLevelOne) {
  // The fixture's list owns the template, which keeps it alive for as long as the spawned scrap
  // may refer to it.
  templates.push_back(std::make_unique<engine::Template>("big scrap", [](engine::Entity& root) {
    root.setLayer(layers::item);
    auto& trigger = root.add<engine::SphereCollider>();
    trigger.setRadius(2.0f);
    trigger.setTrigger(true);
    root.add<hitExplodeScript>();
    for (int i = 0; i < 200; ++i) root.createChild("piece").add<massScript>();
  }));
  world.spawn(*templates.back(), {20, 0, 20});
  spawnBot({.state = player, .name = "player"}, {150, 0, 150});
  engine::Entity& bot = spawnBot({.state = ai}, {60, 0, 60});
  robotController& rc = rcOf(bot);
  rc.collectedMass = 50;
  // The robot first spends two frames away from the scrap at mass 50, so it is settled at level 0
  // before the jump.
  world.steps(2, kFrame);
  // Moved right onto the scrap's trigger; the 200 pieces add to the 50 at once, and 250 means
  // level 2. Level 1 is never visited, so its part and the extra gun stay off.
  bot.transform().setPosition({20, 0, 20});
  world.steps(2, kFrame);
  EXPECT_EQ(rc.collectedMass, 250);
  EXPECT_EQ(rc.curLevel, 2);
  EXPECT_EQ(shownParts(rc), (std::set<int>{1}));
  EXPECT_FALSE(rc.wpups[0]->enabled());
  EXPECT_EQ(rc.uilevel->text, "3");
  EXPECT_EQ(upgradeEffects(bot), 1u);
}

// The fire interval must follow the driver, not the body. The player's robot stands 2.5 units from
// a capture point until the capture swaps the two bodies; the old one then fires at the computer's
// 0.4 and the new one at the player's 0.35.
TEST_F(Levels, PlayersOldBodyGoesBackToTheComputerIntervalAfterACapture) {
  engine::Entity& pointObject = world.spawn(content::capturePointTemplate(), {50, 0, 50});
  robotGetter& point = *pointObject.get<robotGetter>();
  point.makebot(&botTemplate({.rarity = robotType::epic, .name = "new"}));
  // Taken before the capture, because point.itembot refers to the old body afterwards.
  engine::Entity& fresh = *point.itembot.get();
  engine::Entity& old = spawnBot({.state = player, .name = "old"}, {52.5f, 0, 50});
  world.step(kFrame);
  EXPECT_FLOAT_EQ(rcOf(old).weapons[0].shootspeed, 0.35f);
  EXPECT_FLOAT_EQ(rcOf(fresh).weapons[0].shootspeed, 0.4f);
  seconds(10.1);
  // Confirms that the swap took place; without it the intervals below would be compared for the
  // wrong drivers.
  ASSERT_EQ(point.itembot.get(), &old);
  EXPECT_FLOAT_EQ(rcOf(old).weapons[0].shootspeed, 0.4f);
  EXPECT_FLOAT_EQ(rcOf(fresh).weapons[0].shootspeed, 0.35f);
  EXPECT_FLOAT_EQ(rcOf(fresh).levelimg->fillAmount, 0.0f) << "the new body's bar shows its own mass";
}

}  // namespace
}  // namespace kestrune::testing
