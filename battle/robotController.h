#pragma once
// The component on every robot's root: fixed stats, weapons, level state and control state.
// setRobotState is the one place where a robot is bound to the player or to the computer.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "battle/Weapons.h"
#include "battle/robotEnums.h"
#include "engine/audio/fwd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/physics/fwd.h"
#include "engine/ui/fwd.h"

namespace kestrune {

// Seconds between the shots of a robot's first two guns at each level from 0, and of the player's
// first gun at level 0. Tuning data (robots.json), shared by every robot of a catalogue.
struct FireIntervals {
  std::vector<std::array<float, 2>> byLevel;  // row k: level k; level 1 keeps what level 0 wrote
  float playerFirst = 0;
};

class robotController : public engine::Component {
 public:
  robotState botstate = robotState::non;  // template's initial state; then only via setRobotState
  std::string robotName;                  // key of this robot's kill-table entries
  robotType robottype = robotType::common;
  MoveType movetype = MoveType::robot;
  float health = 0;                       // maximum hit points
  float moveSpeed = 0;                    // movement speed factor (target of the walk animation)
  float moveTrunSpeed = 0;                // degrees per second at full forward movement
  float turretTurnSpeed = 0;              // kept from the template; nothing reads it
  float FixMoveSpeedMultiplier = 1;       // factor on the root-motion displacement
  float FixAnimSpeedMultiplier = 1;       // animation playback speed while moving
  std::vector<Weapons> weapons;           // indexed by weapon::wpNumber; at least two
  bool isOnGround = false;                // set whenever the robot becomes player or ai; never cleared
  engine::Ref<engine::AudioSource> audiosoruce;  // the robot's own sound source, fetched on creation
  bool HaveLongRange = false;             // some weapon is longRange (widens the turret's detection)
  float longrange = 0;                    // world units; 30 once created
  float medrange = 0;                     // world units; 14 once created
  std::vector<engine::Ref<engine::Entity>> robotups;  // upgrade parts, hidden; entry k shows at level k + 1
  std::vector<engine::Ref<engine::Component>> wpups;  // extra guns, disabled; entry 0 joins at level 1
  int collectedMass = 0;                  // units of scrap mass collected by this body
  engine::Ref<engine::ui::Image> levelimg;  // level progress bar
  const engine::Template* upgradeEffect = nullptr;  // effect made on each level-up
  int curLevel = 0;                       // 0 to 6
  engine::Ref<engine::ui::Text> uilevel;  // shows curLevel + 1
  std::shared_ptr<const FireIntervals> fireIntervals;  // none: the level step leaves the intervals alone

  void onCreate() override;
  void onFrame() override;

  void setRobotState(robotState state);
  // Damage per second of all weapons at their current record values.
  float getDPS() const;
  // One bullet of every weapon, added up.
  float getDamage() const;
  static constexpr float kLongRange = 30;    // world units: longrange, and the turret's reach with a long-range gun
  static constexpr float kMediumRange = 14;  // world units: medrange, the reach otherwise
  static constexpr int kMassPerLevel = 100;     // units of scrap mass per level
  static constexpr int kTopLevel = 6;

  // The per-frame level step: turns collectedMass into curLevel, the bar, the shown upgrade part,
  // the extra gun and the fire intervals of the first two guns; announces each new level.
  void upgradeRobot();

 private:
  void fetchBodyAndSound();
  void stopWalkAnimation();
  void makeBodyDriven();
  // Enables the robot's driver for `state` and disables the others.
  void enableDriver(robotState state);
  // Points the camera follower and the HUD at this robot.
  void bindPlayerView();

  void showUpgradePart(size_t index);
  // Level text, upgrade effect and the "item" sound for a level not reached before.
  void announceLevel();

  engine::Ref<engine::RigidBody> botrg;  // the robot's own physics body, fetched on creation
  int lastlevel = 0;  // highest level already announced
};

}  // namespace kestrune
