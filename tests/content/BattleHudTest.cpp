// The battle scene's HUD as the game builds it: the two large bars follow the player's current
// robot, and the minimap's next-zone ring sits where the next safe zone will be.
#include <gtest/gtest.h>

#include "tests/content/SeededBattle.h"

#include "battle/gameConfigs.h"
#include "battle/healthScript.h"
#include "battle/robotController.h"
#include "content/BattleScene.h"
#include "content/Looks.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "presentation/AudioHandler.h"
#include "presentation/minimaphandler.h"
#include "presentation/uihelperScript.h"

namespace kestrune::content {
namespace {

constexpr float kFrame = 0.02f;

struct Bars {
  float health;
  float shield;
};

Bars barsOf(engine::World& world) {
  const uihelperScript* hud = world.findWithTag("uihelper")->get<uihelperScript>();
  return {hud->health->fillAmount, hud->shild->fillAmount};
}

TEST(BattleHud, BarsShowThePlayersHitPointsAndShieldAsFractionsOfTheirMaxima) {
  const auto battle = startBattle(5);
  engine::World& world = *battle;
  engine::Entity* player = playerRobotOf(world);
  ASSERT_NE(player, nullptr);
  healthScript& hs = *player->get<healthScript>();
  const float maxHealth = player->get<robotController>()->health;
  const float cap = gameConfigs::ins->MaxShild;
  world.step(kFrame);
  EXPECT_FLOAT_EQ(barsOf(world).health, 1.0f) << "a fresh robot";
  EXPECT_FLOAT_EQ(barsOf(world).shield, std::clamp(hs.shild / cap, 0.0f, 1.0f));

  hs.shild = 50;
  hs.takeBulletDamage(20);  // the shield takes it
  hs.takeBulletDamage(40);  // the shield takes all of it, going below 0
  hs.takeBulletDamage(80);  // the player's robot loses half of it
  world.step(kFrame);
  EXPECT_NEAR(barsOf(world).health, (maxHealth - 40) / maxHealth, 1e-5f);
  EXPECT_FLOAT_EQ(barsOf(world).shield, 0.0f) << "a shield below 0 shows empty";
  hs.shild = 0.25f * cap;
  hs.health = 0.3f * maxHealth;
  world.step(kFrame);
  EXPECT_NEAR(barsOf(world).health, 0.3f, 1e-5f) << "updated every frame";
  EXPECT_NEAR(barsOf(world).shield, 0.25f, 1e-5f);

  hs.health = 0;  // destroyed in this frame
  world.steps(2, kFrame);
  EXPECT_FLOAT_EQ(barsOf(world).health, 0.0f) << "the robot is gone";
  EXPECT_FLOAT_EQ(barsOf(world).shield, 0.0f);
}

TEST(BattleHud, BarsFollowACapturedBody) {
  const auto battle = startBattle(5);
  engine::World& world = *battle;
  engine::Entity* old = playerRobotOf(world);
  ASSERT_NE(old, nullptr);
  old->get<healthScript>()->health = 1;  // the old body is nearly gone; the new one is whole
  engine::Entity* body = captureABody(world, kFrame);
  ASSERT_NE(body, nullptr);
  healthScript& hs = *body->get<healthScript>();
  hs.health = 0.6f * body->get<robotController>()->health;
  world.step(kFrame);
  EXPECT_NEAR(barsOf(world).health, 0.6f, 1e-5f);
}

// The battle's named sounds reach the scene's sound hook.
TEST(BattleSounds, CaptureAndLevelUpRequestsReachTheSoundHook) {
  const auto battle = startBattle(5);
  engine::World& world = *battle;
  ASSERT_TRUE(AudioHandler::ins);
  const AudioHandler& hook = *AudioHandler::ins;
  ASSERT_NE(captureABody(world, kFrame), nullptr);
  EXPECT_EQ(hook.lastHeard(), "changebot");
  const int heard = hook.heard();
  playerRobotOf(world)->get<robotController>()->collectedMass = 100;
  world.step(kFrame);
  EXPECT_EQ(hook.heard(), heard + 1);
  EXPECT_EQ(hook.lastHeard(), "item") << "the level-up announcement";
}

// The marker hangs under an object at the zone's centre; the ring must stand at the marker's world
// spot on the map, measured from the map's corner (world 0, 0), wherever that centre is.
TEST(BattleHud, MinimapRingSitsOnTheNextZoneForAnyZoneCentre) {
  struct Case {
    glm::vec3 centre;
    glm::vec3 marker;  // local, relative to the centre
  };
  for (const Case& c : {Case{{100, 0, 100}, {0, 0, 0}}, Case{{100, 0, 100}, {-60, 0, 35}},
                        Case{{60, 0, 140}, {30, 0, -90}}, Case{{0, 0, 0}, {170, 0, 20}},
                        Case{{150, 0, 40}, {-140, 0, 150}}}) {
    SCOPED_TRACE(testing::Message() << "centre " << c.centre.x << ", " << c.centre.z << " marker " << c.marker.x
                                    << ", " << c.marker.z);
    engine::World world({.seed = 9});
    BattleSetup setup = battleSetup();
    setup.zone.center = c.centre;
    setup.computerRobots = 3;
    registerBattleScene(world, setup);
    world.loadSceneNow(kBattleSceneIndex);
    world.step(kFrame);
    engine::Entity* marker = world.findWithTag("nextzone");
    ASSERT_NE(marker, nullptr);
    marker->transform().setLocalPosition(c.marker);
    world.step(kFrame);

    const engine::Entity* map = findBuilt(world, "map");
    const engine::Entity* ring = findBuilt(world, "nextRing");
    ASSERT_NE(map, nullptr);
    ASSERT_NE(ring, nullptr);
    const engine::ui::Rect mapRect = map->get<engine::ui::RectLayout>()->worldRect();
    const glm::vec2 onMap = ring->get<engine::ui::RectLayout>()->worldRect().center() - mapRect.min;
    const glm::vec3 next = marker->transform().position();
    EXPECT_NEAR(onMap.x, minimaphandler::kMapScale * next.x, 0.01f);
    EXPECT_NEAR(onMap.y, minimaphandler::kMapScale * next.z, 0.01f);
    // A next zone inside the arena is drawn inside the map image.
    if (next.x >= 0 && next.x <= 200 && next.z >= 0 && next.z <= 200) {
      EXPECT_TRUE(mapRect.contains(mapRect.min + onMap));
    }
  }
}

}  // namespace
}  // namespace kestrune::content
