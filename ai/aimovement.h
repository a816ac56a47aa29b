#pragma once
// The older behaviour of a computer robot: it walks by a navigation agent and runs a small goal
// machine. Every 1 to 1.5 s it scans its sight sphere and picks, in order: back to the safe
// zone, a better supply robot to capture, a random point around the zone when an enemy is in
// sight, a supply item, or a wander around the zone. Only robots whose template carries it use
// it, and it decides only while the robot's state is ai.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/anim/fwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/fwd.h"
#include "engine/nav/fwd.h"
#include "engine/physics/fwd.h"

namespace kestrune {

class robotController;

enum class moveState : int32_t {
  non = 0,         // no goal; the next decision picks one
  zone = 1,        // walking back toward the safe zone
  itembot = 2,     // walking to a supply robot to capture it
  enemy = 3,       // an enemy is in sight; walking to a random point around the zone
  item = 4,        // walking to a supply item
  movenormal = 5,  // wandering to a random point around the zone
};

class aimovement : public engine::Component {
 public:
  static constexpr uint32_t kScanMask = 37120;  // layers 8, 12 and 15
  static constexpr float kSpeedFactor = 4.6f;   // agent speed per unit of moveSpeed

  aimovement();

  float seeRadius = 10;              // world units, radius of the scan
  bool isSeeEnemy = false;           // another robot was in sight at the last scan
  bool IsInZone = false;             // the safe zone's volume was in sight at the last scan
  glm::vec3 itembotPos{0.0f};        // supply robot worth capturing; zero means none
  glm::vec3 itemPos{0.0f};           // supply item chosen by the scan; zero means none
  engine::Ref<robotController> myRC;            // the robot's own stats
  engine::Ref<engine::Entity> nextzone;         // the safe-zone object, tagged "safezone"
  engine::Ref<engine::NavAgent> aiagent;        // the robot's navigation agent
  bool waitforGround = false;                   // kept from the template; nothing reads it
  engine::Ref<engine::AnimationController> m_Animator;
  engine::Ref<engine::RigidBody> myrb;          // the robot's body; only fetched
  moveState movestate = moveState::non;         // current goal
  glm::vec3 lastitembotpos{0.0f};               // supply-robot position currently walked to
  bool waitingforitem = false;                  // the one-second wait at an item is running

  void onFirstFrame() override;
  void onFrame() override;

  // One decision; the decision loop calls it every 1 to 1.5 s. Does nothing before the start
  // button, off the navigation mesh, outside state ai, or without the safe-zone object.
  void decide();
  // Fills isSeeEnemy, IsInZone, itembotPos and itemPos from one sphere query.
  void scan();
  // A random point within 1.75 x the zone's scale (or 5 when that is 0) of the zone's centre.
  glm::vec3 safePosition();

 private:
  engine::Routine decisionLoop();
  engine::Routine waitAtItem();
  void setDestination(const glm::vec3& destination);
  // Drives the walk animation from the agent's velocity.
  void updateAnimator();
};

}  // namespace kestrune
