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
  // Off: the autopilot lets go of the move stick for someone else to drive; its decisions still
  // run and draw from the random source as before.
  bool drivesSticks = true;

  void onFirstFrame() override;
  void onFrame() override;
  void onDisable() override;

  // The goal now: the destination the robot's decisions gave; zero when there is none.
  glm::vec3 goal() const;
  // After a frame: the move stick read nothing but the autopilot's steering all through that
  // frame (at its update the value the autopilot left it the frame before, then the one it steered
  // to). Such a frame plays again from the autopilot's own steering, which the same match repeats.
  bool steeredAlone() const;

  // Stick values (h, v) that make playerMovment walk along worldMove with this camera (none:
  // world axes). The length of worldMove on the ground becomes the deflection, up to 1.
  static glm::vec2 stickFor(const engine::Entity* camera, const glm::vec3& worldMove);

 private:
  void follow(engine::Entity* playerRobot);
  void steer();
  void releaseStick();
  void pressStick(glm::vec2 value);

  struct StickState {
    glm::vec2 value{0.0f};
    bool pressed = false;
    bool operator==(const StickState&) const = default;
  };
  static StickState stateOf(const engine::ui::Joystick& stick);

  engine::Ref<newaimovment> planner;  // the robot's own bot movement, used for its decisions only
  double nextDecision_ = 0;           // game time of the next timed decision
  double nextCheck_ = 0;              // game time of the next arrival check
  bool scheduled_ = false;            // the timers run for the current robot
  StickState steered_;                // what the last press or release left the move stick
  int64_t steeredFrame_ = -1;         // the frame of that press or release
  int64_t aloneFrame_ = -1;           // the last frame that began with the stick as it was steered
};

}  // namespace kestrune
