#pragma once
// Movement of a computer robot. Every 10 s, and whenever it has arrived, it picks a goal: a
// supply item in sight (5 %), a random point near the safe zone (40 %) or a random point near a
// robot in sight (55 %), falling back to the safe zone when nothing is in sight. It walks there
// in a straight line with the player's walking steps (turn, root motion) at 80 % speed. A bot
// that makes no headway for 2 s (a wall or a prop in the way) decides again.
#include <vector>

#include <glm/glm.hpp>

#include "ai/robotWalker.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/physics/fwd.h"

namespace kestrune {

class robotController;
struct BotTuning;

class newaimovment : public robotWalker {
 public:
  robotState drives() const override { return robotState::ai; }

  static constexpr uint32_t kScanMask = 37120;   // layers 8, 12 and 15: robots, items, safe zone
  static constexpr float kArrivalDistance = 2;   // world units, strictly less counts as arrived
  static constexpr size_t kScanRoom = 64;        // shapes one scan keeps room for from the start
  static constexpr float kWalkFactor = 0.8f;     // of moveSpeed, the walk animation's target
  static constexpr float kArenaMin = 5;          // world units, safe positions are kept in here
  static constexpr float kArenaMax = 195;
  static constexpr float kStuckDistance = 0.5f;  // world units of headway ...
  static constexpr int kStuckChecks = 2;         // ... over this many arrival checks (1 s each)

  newaimovment();

  engine::Ref<robotController> myRC;
  engine::Ref<engine::Entity> safezone;    // the object tagged "safezone"
  engine::Ref<engine::RigidBody> myrb;
  bool isStartedOnce = false;              // the repeating calls are running
  float seeRadius;                         // world units, radius of the scan
  glm::vec3 destenation{0.0f};             // zero: none
  glm::vec3 enemybot{0.0f};                // a robot seen by the last scan; zero: none
  glm::vec3 healthpos{0.0f};               // a supply item seen by the last scan; zero: none
  bool IsInZone = false;                   // the safe zone's volume was in sight at the last scan

  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;
  void onPhysicsStep() override;

  // Looks up the robot's parts and the safe zone. Before the first frame, and by the autopilot,
  // which borrows the decisions of a robot whose own bot movement never ran.
  void fetchPartners();

  // One decision: a new destenation from one uniform draw.
  void myupdate();
  // The decision a given draw r in [0, 1] makes.
  void decide(float r);
  void checkReached();
  void gotoNearHealth();
  void gotoNearBot();
  void findtriggers();
  glm::vec3 findSafePos();

  // Decisions taken because the bot made no headway (a wall, a prop or another robot in the way).
  int stuckDecisions() const { return stuckDecisions_; }

 protected:
  const robotController* walkingRobot() const override { return myRC.get(); }
  float walkFactor() const override { return kWalkFactor; }

 private:
  // The match's tuning while this robot is a computer robot; null for the player's (autopilot).
  const BotTuning* botTuning() const;
  // True when the robot moved less than kStuckDistance on the ground over the last checks.
  bool madeNoHeadway();

  glm::vec3 headwayFrom_{0.0f};  // position at the start of the headway window
  int headwayChecks_ = 0;        // arrival checks since headwayFrom_ was taken
  int stuckDecisions_ = 0;
  std::vector<engine::Collider*> scan_;  // the last scan's shapes, kept for the buffer
};

}  // namespace kestrune
