#pragma once
// Live hit points, shield and ammunition of a robot. Burns the robot while it stands outside the
// safe zone, keeps its health bar up to date and takes the robot apart when the hit points run out.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/physics/fwd.h"
#include "engine/ui/fwd.h"

namespace kestrune {

class robotController;
class zoneScript;

class healthScript : public engine::Component {
 public:
  static constexpr size_t kMaxThrownParts = 26;  // body parts thrown off at most
  static constexpr float kExplosionHeight = 2;   // world units above the robot

  float health = 0;    // live hit points
  float shild = 0;     // shield points; whole bullets are taken from it while above 0
  float ammo = 0;      // ammunition stock
  bool isinSafe = false;  // inside the safe zone's trigger volume
  engine::Ref<robotController> robotRC;
  std::vector<const engine::Template*> explosionEffects;  // one is chosen at destruction
  const engine::Template* item = nullptr;                 // the drop left where the robot dies
  engine::Ref<engine::ui::Image> healtbar;                // fill = live / maximum hit points
  std::vector<engine::Ref<engine::Entity>> botparts;      // body parts thrown off at destruction
  const engine::Template* burnEffect = nullptr;           // shown while the zone burns the robot

  void onFirstFrame() override;
  void onFrame() override;
  void onTriggerBegin(engine::Collider& other) override;
  void onTriggerEnd(engine::Collider& other) override;

  static constexpr float kPlayerDamageFactor = 0.5f;  // share of a bullet's damage the player's robot takes

  // One bullet of damage d: the shield takes whole bullets while it is above 0 (it may go below
  // 0); otherwise the player's robot loses kPlayerDamageFactor of d and any other robot all of
  // it. Returns what the bullet dealt: d on the shield, what the hit points lost otherwise.
  float takeBulletDamage(float d);

  bool hasStarted() const { return started; }
  bool isDestroyed() const { return isdead; }
  engine::Entity* burnEffectShown() const { return CurBurnEff.get(); }
  zoneScript* zoneInUse() const { return zone.get(); }

 private:
  void destroyRobot();
  // Starts the part's collect-delay routine (it becomes collectable scrap mass later) and hands
  // the new body to its massScript.
  void startMassRoutine(engine::Entity& part, engine::RigidBody& body);

  bool started = false;  // entered the safe zone at least once
  bool isdead = false;   // destruction has run
  engine::Ref<zoneScript> zone;
  engine::Ref<engine::Entity> CurBurnEff;  // the burn effect on the robot now
};

}  // namespace kestrune
