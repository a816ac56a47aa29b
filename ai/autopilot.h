#pragma once
// Plays the player's robot through its joysticks, as a person would: it picks goals with the
// computer robots' decisions (the robot's own newaimovment, which stays disabled and so never
// walks it) and deflects the move stick toward the goal, relative to the camera the way
// playerMovment reads it. It leaves the aim stick alone, so the turret aims and fires on its own
// as it does for a player who does not touch it. It never moves the robot itself, and it follows
// the player to a new body after a capture.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/ui/fwd.h"

namespace kestrune {

class newaimovment;

class autopilot : public engine::Component {
 public:
  static constexpr double kFirstDecision = 1;    // seconds after the start button
  static constexpr double kDecisionPeriod = 10;  // seconds between timed decisions
  static constexpr double kCheckPeriod = 1;      // seconds between arrival and headway checks

  engine::Ref<engine::ui::Joystick> moveStick;  // tagged "joystickMove"
  engine::Ref<engine::Entity> robot;            // the player's robot being driven
  // Off while a replay plays: its decisions still draw from the random source as they did, but
  // the sticks play the recorded input.
  bool drivesSticks = true;

  void onFirstFrame() override;
  void onFrame() override;
  void onDisable() override;

  // The goal now: the destination the robot's decisions gave; zero when there is none.
  glm::vec3 goal() const;
  // Stick values (h, v) that make playerMovment walk along worldMove with this camera (none:
  // world axes). The length of worldMove on the ground becomes the deflection, up to 1.
  static glm::vec2 stickFor(const engine::Entity* camera, const glm::vec3& worldMove);

 private:
  void follow(engine::Entity* playerRobot);
  void steer();
  void releaseStick();

  engine::Ref<newaimovment> planner;  // the robot's own bot movement, used for its decisions only
  double nextDecision_ = 0;           // game time of the next timed decision
  double nextCheck_ = 0;              // game time of the next arrival check
  bool scheduled_ = false;            // the timers run for the current robot
};

}  // namespace kestrune
