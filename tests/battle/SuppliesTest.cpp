// Supply items on the real physics: healing, the full-health case, idle robots, the spin.
#include <gtest/gtest.h>

#include "battle/itemscript.h"
#include "battle/rotateItem.h"
#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/math/MathUtil.h"
#include "tests/battle/SupplyFixture.h"

namespace kestrune::testing {
namespace {

size_t childrenFrom(const engine::Entity& parent, const engine::Template& tmpl) {
  size_t n = 0;
  for (const engine::Entity* child : parent.children()) n += child->sourceTemplate() == &tmpl ? 1 : 0;
  return n;
}

class SupplyItems : public SupplyFixture {
 protected:
  engine::Entity& placeItem(glm::vec3 at = {20, 0, 20}) {
    engine::Entity& e = world.spawn(content::itemTemplate(), at);
    itemRef = e;
    return e;
  }
  bool itemGone() const { return !itemRef; }

  engine::Ref<engine::Entity> itemRef;
};

TEST_F(SupplyItems, DamagedRobotIsHealedUpToItsMaximumAndTheItemIsGone) {
  placeItem();
  engine::Entity& bot = spawnBot({.state = robotState::ai}, {60, 0, 60});
  world.step(kFrame);  // hit points start at the maximum before the first frame; damage comes after
  hsOf(bot).health = 95;
  world.step(kFrame);
  bot.transform().setPosition({20, 0, 20});
  world.steps(3, kFrame);
  EXPECT_FLOAT_EQ(hsOf(bot).health, 100.0f);
  EXPECT_TRUE(itemGone());
  EXPECT_EQ(childrenFrom(bot, content::healEffectTemplate()), 1u);
  const engine::Entity* effect = nullptr;
  for (const engine::Entity* child : bot.children()) {
    if (child->sourceTemplate() == &content::healEffectTemplate()) effect = child;
  }
  ASSERT_NE(effect, nullptr);
  EXPECT_NEAR(glm::distance(effect->transform().position(), bot.transform().position()), 0.0f, 1e-4f);
  EXPECT_NEAR(effect->transform().eulerAngles().x, 270.0f, 1e-3f);
  seconds(content::supplyData().healEffectSeconds + 0.1);
  EXPECT_EQ(childrenFrom(bot, content::healEffectTemplate()), 0u) << "the effect plays once and goes";
}

TEST_F(SupplyItems, GiveAmountComesFromTheMatchRules) {
  configs->healthGiveAmount = 35;
  engine::Entity& item = placeItem();
  world.step(kFrame);
  EXPECT_EQ(item.get<itemscript>()->giveAmount, 35);
  EXPECT_EQ(item.get<itemscript>()->itemtype, itemType::health);
  EXPECT_TRUE(item.get<itemscript>()->healthchild->activeSelf());
  EXPECT_FALSE(item.get<itemscript>()->shildchild->activeSelf());
  EXPECT_FALSE(item.get<itemscript>()->ammochild->activeSelf());
  engine::Entity& bot = spawnBot({.state = robotState::ai}, {20, 0, 20});
  world.step(kFrame);  // hit points start at the maximum before the first frame; damage comes after
  hsOf(bot).health = 10;
  world.steps(2, kFrame);
  EXPECT_FLOAT_EQ(hsOf(bot).health, 45.0f);
}

TEST_F(SupplyItems, FullHealthRobotLeavesTheItemForALaterRobot) {
  placeItem();
  engine::Entity& healthy = spawnBot({.state = robotState::ai, .name = "healthy"}, {20, 0, 20});
  world.steps(10, kFrame);
  EXPECT_FALSE(itemGone());
  EXPECT_FLOAT_EQ(hsOf(healthy).health, 100.0f);
  EXPECT_EQ(childrenFrom(healthy, content::healEffectTemplate()), 0u);

  // The same robot, once damaged and still standing on it, takes it.
  hsOf(healthy).health = 50;
  world.steps(2, kFrame);
  EXPECT_FLOAT_EQ(hsOf(healthy).health, 70.0f);
  EXPECT_TRUE(itemGone());
}

TEST_F(SupplyItems, IdleRobotsCannotTakeItems) {
  placeItem();
  engine::Entity& idle = spawnBot({}, {20, 0, 20});
  idle.setTag("itembot");
  world.step(kFrame);  // hit points start at the maximum before the first frame; damage comes after
  hsOf(idle).health = 20;
  world.steps(10, kFrame);
  EXPECT_FALSE(itemGone());
  EXPECT_FLOAT_EQ(hsOf(idle).health, 20.0f);
}

TEST_F(SupplyItems, TwoDamagedRobotsOnOneItemHealOnlyOne) {
  placeItem();
  engine::Entity& a = spawnBot({.state = robotState::ai, .name = "a"}, {60, 0, 60});
  engine::Entity& b = spawnBot({.state = robotState::ai, .name = "b"}, {70, 0, 70});
  world.step(kFrame);  // hit points start at the maximum before the first frame; damage comes after
  hsOf(a).health = 50;
  hsOf(b).health = 50;
  world.step(kFrame);
  a.transform().setPosition({20, 0, 20});
  b.transform().setPosition({20.5f, 0, 20});
  world.steps(3, kFrame);
  EXPECT_TRUE(itemGone());
  EXPECT_FLOAT_EQ(hsOf(a).health + hsOf(b).health, 120.0f);
}

TEST_F(SupplyItems, CollectionVolumeOfARobotDoesNotReachForItems) {
  placeItem();
  // Within the collection radius, but the hull is far from the item's volume.
  engine::Entity& bot = spawnBot({.state = robotState::ai}, {25, 0, 20});
  world.step(kFrame);  // hit points start at the maximum before the first frame; damage comes after
  hsOf(bot).health = 50;
  world.steps(5, kFrame);
  EXPECT_FALSE(itemGone());
  EXPECT_FLOAT_EQ(hsOf(bot).health, 50.0f);
}

TEST_F(SupplyItems, LookTurnsFiftyDegreesPerSecondAboutItsOwnVerticalAxis) {
  engine::Entity& item = placeItem();
  item.transform().setRotation(engine::math::euler(0, 30, 0));
  engine::Entity* look = item.findChild("look");
  ASSERT_NE(look, nullptr);
  ASSERT_NE(look->get<rotateItem>(), nullptr);
  world.steps(50, kFrame);  // one second
  EXPECT_NEAR(look->transform().eulerAngles().y, 80.0f, 1e-2f);
  EXPECT_NEAR(look->transform().localEulerAngles().y, 50.0f, 1e-2f);
}

}  // namespace
}  // namespace kestrune::testing
