#pragma once
// A pooled bullet: flies straight along its forward direction at bulletSpeed, every physics step
// sweeping its box along the step's travel, until it touches a robot, a supply robot or the arena
// ground. There it deals its damage (shield first), credits the shooter, shows its hit effect and
// goes back to the pool unspawnTime seconds later. A bullet that hits nothing goes back once it
// has flown maxFlightDistance or maxFlightSeconds, whichever comes first.
//
// It is no body: a body per bullet in flight would add its pairs to the simulation's every step
// for a shape that only ever needs to know the first thing in its way. The sweep meets what the
// bullet's layer meets in the layer table, so it stops where a body of its size would have
// touched, and it cannot pass through anything thinner than a step's travel.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Material.h"
#include "engine/render/fwd.h"

namespace kestrune {

class uihelperScript;

class bulletController : public engine::Component {
 public:
  bulletController() : unspawnTime(3) {}

  float bulletDamage = 0;                       // set by the gun per shot
  float bulletSpeed = 0;                        // world units per second; 0 after a hit
  engine::Ref<engine::Entity> myrobot;          // the robot that fired it
  const engine::Template* muzzlePrefab = nullptr;  // muzzle flash taken from the pool when fired
  const engine::Template* hitPrefab = nullptr;     // hit effect in use (set by setbulletcolor)
  const engine::Template* bluehitfab = nullptr;    // hit effect of the player's bullets
  const engine::Template* redhitfab = nullptr;     // hit effect of everyone else's bullets
  float unspawnTime;                            // seconds from the hit to the return to the pool
  glm::vec3 size{0.2f, 0.2f, 0.6f};             // the swept box, world units, long along forward
  std::vector<engine::Ref<engine::Entity>> deactives;  // looks: hidden at the hit, shown on reuse
  std::vector<engine::Ref<engine::TrailRenderer>> trails;
  std::vector<engine::Ref<engine::ParticleSystem>> particles;
  engine::Ref<uihelperScript> uihS;             // the battle HUD
  engine::AudioClipPtr sound;                   // firing sound, played by the gun
  engine::MaterialPtr mygroup;                  // look of the player's bullets
  engine::MaterialPtr enemygroup;               // look of everyone else's bullets
  engine::Ref<engine::Renderer> rn;             // the renderer setbulletcolor tints

  // The bound on a flight that hits nothing. Twice the long weapon range covers every aim point
  // (range + correction) with room for the spread; the time bound catches a bullet given no speed.
  float maxFlightDistance = 60;  // world units
  float maxFlightSeconds = 5;    // seconds

  // 1: the player's side (mygroup, bluehitfab); anything else: enemygroup, redhitfab.
  void setbulletcolor(int group);

  void onCreate() override;
  void onEnable() override;
  void onPhysicsStep() override;
  void onFrame() override;
  void onAfterFrame() override;

  bool isFlying() const { return flying_; }

 private:
  // What stops a bullet: a robot or supply robot other than its shooter, or anything of the ground.
  bool stopsAt(engine::Entity& victim) const;
  void hit(engine::Entity& victim);
  void dealDamage(engine::Entity& victim);
  // The player's hits show the damage they dealt at the victim: yellow on health, blue on shield.
  void showDamageNumber(const engine::Entity& victim, float amount, bool onShield);

  // Countdowns instead of routines: a routine frame per shot would allocate on every shot.
  bool flying_ = false;
  bool muzzlePending_ = false;  // the muzzle flash is shown after this frame's updates
  bool returning_ = false;
  float returnIn_ = 0;          // seconds until the spent bullet goes back to the pool
  float flown_ = 0;             // world units flown since it was taken
  float flightTime_ = 0;        // seconds flown since it was taken
  engine::PhysicsSystem* physics_ = nullptr;
  std::vector<engine::RaycastHit> hits_;  // kept for its capacity: a step allocates nothing
};

}  // namespace kestrune
