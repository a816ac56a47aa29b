/*
 * Checks the robot browser, which makes one copy per catalogue robot, keeps a single copy active
 * and fills a stat panel for it. The fixture turns plain specs into templates, puts them into a
 * catalogue, wires the panel to the browser and steps one frame so that the first robot is shown.
 * The tests then page with nextBot and prevBot and compare the seven panel texts with values
 * worked out by hand.
 */
#include <gtest/gtest.h>

#include "tests/battle/WeaponRecord.h"

#include <memory>
#include <string>
#include <vector>

#include "battle/roboholder.h"
#include "battle/robotController.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Text.h"
#include "frontend/robotInfoScript.h"
#include "frontend/robotchanger.h"

namespace kestrune {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

using testing::makeWeapon;

// Pairs the values given to a robot with the texts expected for it. The two are compared by
// position, so the order of shown has to match statTexts().
struct BotSpec {
  std::string name;
  robotType rarity;
  float health;
  float speed;
  std::vector<Weapons> weapons;
  // What the stat panel shows: name, type, hit points, damage, dps, speed, long range.
  std::vector<std::string> shown;
};

// Damage per second of a weapon: count x damage / (reload + count x interval).
// The first two weapons fire every 0.4 s within a burst: the level step writes that interval
// into them every frame (the displays are robots at level 0), so the figures hold on every visit.
const std::vector<BotSpec> kBots = {
    {"Scout", robotType::common, 150, 0.8f, {makeWeapon(5, 5, 0, 0.4f), makeWeapon(0, 1, 1, 0.4f)},
     {"Scout", "common", "150", "5", "12", "80", "no"}},  // 12.5 goes to the even 12
    {"Lancer", robotType::epic, 97.5f, 1.25f, {makeWeapon(13.5f, 1, 0.6f, 0.4f), makeWeapon(0, 1, 1, 0.4f, weaponRange::longRange)},
     {"Lancer", "epic", "97.5", "13.5", "14", "125", "Yes"}},  // 13.5 goes to the even 14
    {"Titan", robotType::legendary, 400, 0.35f,
     {makeWeapon(10, 2, 1.2f, 0.4f, weaponRange::medRange), makeWeapon(20, 1, 0.6f, 0.4f, weaponRange::longRange)},
     {"Titan", "legendary", "400", "30", "30", "35", "Yes"}},  // a medium- and a long-range weapon
};

class RobotBrowser : public ::testing::Test {
 protected:
  void build(const std::vector<BotSpec>& specs, bool withCatalogue = true) {
    for (const BotSpec& desc : specs) {
      // The spec is captured by value because the caller's list may be a temporary, while the
      // template builds its copies later.
      templates.push_back(std::make_unique<engine::Template>(desc.name, [desc](engine::Entity& root) {
        root.setTag("robot");
        robotController& rc = root.add<robotController>();
        rc.robotName = desc.name;
        rc.robottype = desc.rarity;
        rc.health = desc.health;
        rc.moveSpeed = desc.speed;
        rc.weapons = desc.weapons;
        root.add<engine::RigidBody>();
        // A scale other than 1 lets the tests tell multiplying by 3 (giving 1.5) from setting the
        // scale to 3.
        root.transform().setLocalScale(glm::vec3(0.5f));
      }));
    }
    if (withCatalogue) {
      roboholder& holder = world.createEntity("roboholder").add<roboholder>();
      // The catalogue holds plain pointers. They stay valid because each template is allocated on
      // its own and owned by the fixture.
      for (const auto& t : templates) holder.allrobots.push_back(t.get());
    }
    engine::Entity& panel = world.createEntity("stats");
    info = &panel.add<robotInfoScript>();
    // Fills the panel's references through the same list that shown() reads, so a stat added there
    // is both created and compared.
    for (engine::Ref<engine::ui::Text>* text : statTexts()) *text = &panel.createChild("text").add<engine::ui::Text>();
    engine::Entity& browserObject = world.createEntity("browser");
    // Away from the origin, so that copies left at the default position would be noticed.
    browserObject.transform().setPosition({5.0f, 1.0f, -3.0f});
    browser = &browserObject.add<robotchanger>();
    // Must be set before the step below, which makes the browser show its first robot.
    browser->botIS = info;
    world.step(kFrame);
  }

  // Returns pointers to the references themselves, so callers can assign them as well as read
  // them. Requires info to be set.
  std::vector<engine::Ref<engine::ui::Text>*> statTexts() {
    return {&info->botname, &info->bottype, &info->bothitpoint, &info->botdamage,
            &info->botdps,  &info->botspeed, &info->botRange};
  }
  std::vector<std::string> shown() {
    std::vector<std::string> texts;
    for (auto* text : statTexts()) texts.push_back((*text)->text);
    return texts;
  }
  // Index of the one active copy; -1 when none or more than one is active.
  int activeCopy() const {
    int found = -1;
    const auto& copies = browser->copies();
    for (size_t i = 0; i < copies.size(); ++i) {
      if (copies[i] && copies[i]->activeSelf()) {
        if (found != -1) return -1;
        found = int(i);
      }
    }
    return found;
  }

  std::vector<std::unique_ptr<engine::Template>> templates;
  engine::World world;  // after the templates: its entities refer to them while it shuts down
  robotInfoScript* info = nullptr;
  robotchanger* browser = nullptr;
};

TEST_F(RobotBrowser, MakesOneEnlargedChildCopyPerRobotAndShowsTheFirst) {
  build(kBots);
  const auto& copies = browser->copies();
  ASSERT_EQ(copies.size(), kBots.size());
  for (size_t i = 0; i < copies.size(); ++i) {
    ASSERT_TRUE(copies[i]);
    EXPECT_EQ(copies[i]->parent(), &browser->entity());
    EXPECT_EQ(copies[i]->sourceTemplate(), templates[i].get());
    EXPECT_NEAR(copies[i]->transform().localScale().x, 1.5f, 1e-5f) << "the template's 0.5 times 3";
    const glm::vec3 p = copies[i]->transform().position();
    EXPECT_NEAR(glm::distance(p, glm::vec3(5.0f, 1.0f, -3.0f)), 0.0f, 1e-4f);
  }
  EXPECT_EQ(activeCopy(), 0);
  // For Scout the first weapon gives 5 x 5 / (0 + 5 x 0.4) = 12.5, shown as 12, and the second
  // does no damage. Speed is shown times 100, so 0.8 becomes 80.
  EXPECT_EQ(shown(), kBots[0].shown);
  EXPECT_TRUE(copies[0]->get<engine::RigidBody>()->isKinematic()) << "stands still instead of falling";
}

TEST_F(RobotBrowser, PagesForwardAndBackInARing) {
  build(kBots);
  // The sequence crosses both ends of the ring, from 2 on to 0 and from 0 back to 2, and changes
  // direction in between.
  const std::vector<std::pair<bool, int>> presses = {{true, 1}, {true, 2}, {true, 0}, {false, 2}, {false, 1},
                                                     {false, 0}, {false, 2}, {true, 0}};
  for (const auto& [forward, expected] : presses) {
    forward ? browser->nextBot() : browser->prevBot();
    EXPECT_EQ(browser->current(), expected);
    ASSERT_EQ(activeCopy(), expected) << "exactly one copy is active";
    // Titan adds up both weapons: 10 x 2 / (1.2 + 2 x 0.4) = 10 and 20 / (0.6 + 0.4) = 20 make 30.
    // Revisited robots must show the same figures again.
    EXPECT_EQ(shown(), kBots[size_t(expected)].shown);
    // Checked on every visit, because a copy that became active without this would start to fall.
    EXPECT_TRUE(browser->copies()[size_t(expected)]->get<engine::RigidBody>()->isKinematic());
  }
}

TEST_F(RobotBrowser, WithOneRobotBothButtonsShowTheSameCopyAgainWithItsStatsRefilled) {
  build({kBots[1]});
  for (bool forward : {true, false}) {
    // With a single robot the index stays 0, so the texts are spoiled first; otherwise a press
    // that did nothing would pass.
    for (auto* text : statTexts()) (*text)->text = "stale";
    forward ? browser->nextBot() : browser->prevBot();
    EXPECT_EQ(activeCopy(), 0);
    EXPECT_EQ(shown(), kBots[1].shown);
  }
}

TEST_F(RobotBrowser, WithoutACatalogueThereIsNothingToShowAndPagingDoesNothing) {
  // The templates exist but no roboholder does. Templates alone put nothing into the world, so no
  // object tagged "robot" may be found.
  build(kBots, /*withCatalogue=*/false);
  EXPECT_TRUE(browser->copies().empty());
  browser->nextBot();
  browser->prevBot();
  EXPECT_EQ(info->botname->text, "");
  EXPECT_TRUE(world.findAllWithTag("robot").empty());
}

// These names appear in the stat panel as they are, so a changed spelling changes what the player
// reads.
TEST(RobotTypeName, NamesEveryRarity) {
  EXPECT_EQ(robotTypeName(robotType::common), "common");
  EXPECT_EQ(robotTypeName(robotType::rare), "rare");
  EXPECT_EQ(robotTypeName(robotType::epic), "epic");
  EXPECT_EQ(robotTypeName(robotType::legendary), "legendary");
}

}  // namespace
}  // namespace kestrune
