#pragma once
// The player's input to a battle, frame by frame: what the battle's joysticks read and how long
// the frame was. Recording reads it after each frame; playback makes the joysticks read it again.
// Every input the player gives a battle goes through here (the sticks, and the presses that move
// the tutorial's lessons on), so a replay holds all of it.
//
// A frame whose move stick read nothing but the autopilot's steering is kept as just that: the
// autopilot is part of the seeded match and steers the same again when it plays, so its values,
// which change a little every frame, need not be stored. Anything else that moved the stick (keys,
// a pointer, a gamepad) makes the frame keep the stick's values exactly.
#include <glm/glm.hpp>

#include "ai/autopilot.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/ui/Joystick.h"

namespace kestrune {
class tutBattleScript;
}

namespace kestrune::content {

struct PlayerInput {
  float frameSeconds = 0;        // game seconds the frame stepped
  glm::vec2 move{0.0f};          // the move stick ("joystickMove"); zero when autopilotMove
  glm::vec2 aim{0.0f};           // the aim stick ("joystickWeapon")
  bool movePressed = false;
  bool aimPressed = false;
  bool autopilotMove = false;    // the move stick read the autopilot's steering alone
  bool continuePressed = false;  // the tutorial's lesson was moved on (a tap, Enter or Space)
  bool operator==(const PlayerInput&) const = default;
};

// The battle's two sticks, looked up once they exist.
class PlayerInputPort {
 public:
  explicit PlayerInputPort(engine::World& world) : world_(world) {}
  // The sticks as they read now, with the given frame length.
  PlayerInput read(float frameSeconds);
  // The sticks read this input from this frame's joystick update on (see Joystick::playRecorded).
  void play(const PlayerInput& input);

 private:
  void find();
  engine::World& world_;
  engine::Ref<engine::ui::Joystick> move_;
  engine::Ref<engine::ui::Joystick> aim_;
  engine::Ref<autopilot> pilot_;  // looked up at the first read: the autopilot is made with the battle
  bool lookedForPilot_ = false;
  engine::Ref<tutBattleScript> tutorial_;  // the tutorial battle's lessons, if this is one
};

}  // namespace kestrune::content
