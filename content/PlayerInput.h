#pragma once
// The player's input to a battle, frame by frame: what the battle's joysticks read and how long
// the frame was. Recording reads it after each frame; playback makes the joysticks read it again.
// Every input the player gives a battle goes through here, so a replay holds all of it.
#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/ui/Joystick.h"

namespace kestrune::content {

struct PlayerInput {
  float frameSeconds = 0;        // game seconds the frame stepped
  glm::vec2 move{0.0f};          // the move stick ("joystickMove")
  glm::vec2 aim{0.0f};           // the aim stick ("joystickWeapon")
  bool movePressed = false;
  bool aimPressed = false;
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
};

}  // namespace kestrune::content
