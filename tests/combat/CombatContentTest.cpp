// The game's own robots and bullets carry what the combat components need.
#include <gtest/gtest.h>

#include "battle/ObjectPool.h"
#include "combat/bulletController.h"
#include "combat/turretController.h"
#include "combat/weapon.h"
#include "content/CombatContent.h"
#include "content/RobotTemplates.h"
#include <algorithm>

#include "engine/core/Entity.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

namespace kestrune {
namespace {

// Reads the template prototypes directly, so no world or frame is needed. The template name in the
// messages tells which robot failed.
TEST(CombatContent, EveryRobotHasATurretTriggerAndGunsWiredToPooledBullets) {
  const auto& pooled = content::combatPoolTemplates();
  // Without this check an empty catalogue would pass, since the loop would have nothing to test.
  ASSERT_FALSE(content::robotTemplates().empty());
  for (const engine::Template* tmpl : content::robotTemplates()) {
    const engine::Entity& robot = tmpl->prototype();
    const engine::Entity* turret = robot.findChild("turret");
    ASSERT_NE(turret, nullptr) << tmpl->name();
    // With exactly one sphere on the turret, the get below cannot pick a different one from the
    // sphere meant for detection.
    ASSERT_EQ(turret->getAll<engine::SphereCollider>().size(), 1u) << tmpl->name() << ": one detection sphere";
    const auto* sphere = turret->get<engine::SphereCollider>();
    ASSERT_NE(sphere, nullptr) << tmpl->name();
    EXPECT_TRUE(sphere->isTrigger());
    EXPECT_EQ(turret->layer(), content::combatLayers().turret);
    const auto* tc = turret->get<turretController>();
    ASSERT_NE(tc, nullptr);
    int guns = 0;
    for (const engine::Entity* child : turret->children()) {
      const weapon* gun = child->get<weapon>();
      // Turret children without a weapon are allowed and are not counted. Guns nested deeper than
      // direct children are not seen here.
      if (!gun) continue;
      ++guns;
      // The link must lead to the turret of this same robot, not just to some turret.
      EXPECT_EQ(gun->robotTC.get(), tc) << tmpl->name() << " " << child->name();
      ASSERT_NE(gun->bulletFap, nullptr);
      // This compares addresses: the gun must point to the very template in the pool's list, and
      // an equal copy would fail.
      EXPECT_NE(std::find(pooled.begin(), pooled.end(), gun->bulletFap), pooled.end()) << "registered with the pool";
      EXPECT_TRUE(gun->spawnPoint);
    }
    EXPECT_GE(guns, 2) << tmpl->name();
  }
}

TEST(CombatContent, BulletsAreSweptBoxesWithoutBodiesWithEffectsAndLooks) {
  for (const engine::Template* tmpl : content::combatPoolTemplates()) {
    const bulletController* bc = tmpl->stats<bulletController>();
    // The pool's list may also hold templates that are not bullets, and these are skipped.
    if (!bc) continue;
    const engine::Entity& bullet = tmpl->prototype();
    EXPECT_EQ(bullet.layer(), content::combatLayers().bullet);
    // No body or shape of its own: a bullet in flight adds nothing to the simulation's pairs.
    EXPECT_EQ(bullet.get<engine::RigidBody>(), nullptr);
    EXPECT_EQ(bullet.get<engine::BoxCollider>(), nullptr);
    EXPECT_GT(bc->size.x, 0.0f);
    EXPECT_GT(bc->size.z, bc->size.x) << "long along its flight";
    EXPECT_NE(bc->muzzlePrefab, nullptr);
    EXPECT_NE(bc->bluehitfab, nullptr);
    EXPECT_NE(bc->redhitfab, nullptr);
    // Equal groups would leave a bullet unable to tell its own side from the other.
    EXPECT_NE(bc->mygroup, bc->enemygroup);
    EXPECT_FLOAT_EQ(bc->unspawnTime, 3);
    EXPECT_FALSE(bc->deactives.empty());
    EXPECT_TRUE(bc->rn);
  }
}

TEST(CombatContent, TheBattlePoolIsMadeOnceAndNeverAPoolKeptFromAnEarlierScene) {
  engine::World world;
  // A pool kept across scene loads (made by a take with no pool placed) is not the battle's.
  ObjectPool& kept = ObjectPool::current(world);
  // The rest of the test means nothing unless this first pool really is a kept one, so it stops
  // here otherwise.
  ASSERT_TRUE(kept.keptAcrossLoads());
  ObjectPool& pool = content::battlePool(world);
  EXPECT_NE(&pool, &kept);
  EXPECT_EQ(pool.templates, content::combatPoolTemplates());
  EXPECT_EQ(&content::battlePool(world), &pool) << "a second call returns the same pool";
  // One kept pool and one battle pool; a third would mean that a repeated call had made another.
  EXPECT_EQ(world.findObjectsOfType<ObjectPool>(true).size(), 2u);
}

}  // namespace
}  // namespace kestrune
