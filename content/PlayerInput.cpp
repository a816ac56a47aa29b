/*
 * Copies the battle's sticks and the tutorial's continue press into a PlayerInput, and feeds such
 * a frame back to the same joysticks and tutorial. Both directions call find() first, so either
 * may come first; a stick that does not exist yet reads as zero.
 */
#include "content/PlayerInput.h"

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "frontend/tutBattleScript.h"

namespace kestrune::content {

void PlayerInputPort::find() {
  if (move_ && aim_) return;
  auto stick = [this](const char* tag) -> engine::ui::Joystick* {
    engine::Entity* holder = world_.findWithTag(tag);
    return holder ? holder->get<engine::ui::Joystick>() : nullptr;
  };
  if (!move_) move_ = stick("joystickMove");
  if (!aim_) aim_ = stick("joystickWeapon");
  // The pilot and the tutorial are searched for once, found or not, so they must exist by the
  // first read() or play(); a missing stick is searched for again on each call.
  if (!lookedForPilot_) {
    lookedForPilot_ = true;
    pilot_ = world_.findObjectOfType<autopilot>();
    tutorial_ = world_.findObjectOfType<tutBattleScript>();
  }
}

PlayerInput PlayerInputPort::read(float frameSeconds) {
  find();
  PlayerInput input;
  input.frameSeconds = frameSeconds;
  const autopilot* pilot = pilot_.get();
  // The move values stay zero here, which decodeInput demands of a frame marked autopilotMove.
  if (pilot && pilot->steeredAlone()) {
    input.autopilotMove = true;
  } else if (const engine::ui::Joystick* move = move_.get()) {
    input.move = move->value();
    input.movePressed = move->pressed();
  }
  if (const engine::ui::Joystick* aim = aim_.get()) {
    input.aim = aim->value();
    input.aimPressed = aim->pressed();
  }
  if (const tutBattleScript* tutorial = tutorial_.get()) input.continuePressed = tutorial->continuePressed();
  return input;
}

void PlayerInputPort::play(const PlayerInput& input) {
  find();
  if (engine::ui::Joystick* move = move_.get()) {
    if (input.autopilotMove) {
      move->playScripted();
    } else {
      move->playRecorded(input.move, input.movePressed);
    }
  }
  if (engine::ui::Joystick* aim = aim_.get()) aim->playRecorded(input.aim, input.aimPressed);
  if (tutBattleScript* tutorial = tutorial_.get()) tutorial->playContinue(input.continuePressed);
}

}  // namespace kestrune::content
