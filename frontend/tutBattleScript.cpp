/*
 * Runs the tutorial as a small state machine. onCreate enters step 1, onFrame turns a met
 * condition into the next step, and setUpStep runs once per change to show that step's objects and
 * arm the flag whose condition ends it. A flag is cleared as it fires, so one event advances one
 * step. In step 3 the enemy's shield is swapped on set-up and given back by watchAim.
 */
#include "frontend/tutBattleScript.h"

#include "battle/healthScript.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Text.h"
#include "engine/util/Log.h"
#include "frontend/levelLoader.h"

namespace kestrune {

namespace {

void setActiveIfSet(const engine::Ref<engine::Entity>& object, bool active) {
  if (engine::Entity* e = object.get()) e->setActive(active);
}

}  // namespace

void tutBattleScript::onCreate() {
  engine::World& w = world();
  // On this path tutstep stays 0, equal to laststep, and no flag is armed, so a frame that still
  // ran would set up nothing.
  if (w.prefs().getInt("tut", 0) != 0) {
    if (engine::Entity* overlay = ongameTut.get()) w.destroy(*overlay);
    w.destroy(entity());
    return;
  }
  for (const engine::Ref<engine::Entity>& object : disables) setActiveIfSet(object, false);
  startRoutine(hidezone());
  setActiveIfSet(ongameTut, true);
  tutstep = 1;
  if (engine::ui::CanvasGroup* group = otherui.get()) group->alpha = 0;
}

engine::Routine tutBattleScript::hidezone() {
  co_await engine::seconds(kZoneDelay);
  setActiveIfSet(disablezone, false);
}

void tutBattleScript::onFrame() {
  // A destroyed playerbot carries no tag at all; only a live body that lost "robot" has been left.
  if (canchange) {
    if (const engine::Entity* bot = playerbot.get(); bot && !bot->compareTag("robot")) {
      canchange = false;
      ++tutstep;
    }
  }
  if (cantapp && continuePressed()) {
    cantapp = false;
    ++tutstep;
  }
  // The reference turns null once the enemy is destroyed, which is what ends step 3.
  if (candestroy && !enemybot) {
    candestroy = false;
    ++tutstep;
  }
  if (tutstep == 2) {
    if (leftjoy) setActiveIfSet(arrowleft, !leftjoy->pressed());
  } else if (tutstep == 3) {
    if (rightjoy) setActiveIfSet(arrowright, !rightjoy->pressed());
    watchAim();
  }
  // laststep starts at 0, so the first frame sets up step 1. Later frames of the same step stop
  // here; otherwise the flags would be armed again.
  if (tutstep == laststep) return;
  laststep = tutstep;
  setUpStep(tutstep);
  setActiveIfSet(taphint, cantapp);
}

bool tutBattleScript::continuePressed() const {
  // Nothing resets replayed_, so after the first playContinue the real input is no longer read
  // here.
  if (replayed_) return replayedPress_;
  const engine::Input& input = world().input();
  return input.pointerPressed() || input.keyPressed(engine::Key::enter) || input.keyPressed(engine::Key::space);
}

void tutBattleScript::watchAim() {
  const engine::ui::Joystick* stick = rightjoy.get();
  if (aimed_ || !stick) return;
  // Dragged, or held out by the mouse or a gamepad's right stick.
  if (!stick->pressed() && stick->value() == glm::vec2(0.0f)) return;
  aimed_ = true;
  // Without a lesson shield enemyShield_ was never saved, and writing it back would replace the
  // enemy's own shield with 0.
  if (!shielded_) return;
  shielded_ = false;
  if (engine::Entity* enemy = enemybot.get()) {
    if (healthScript* hs = enemy->get<healthScript>()) hs->shild = enemyShield_;
  }
}

void tutBattleScript::setUpStep(int step) {
  auto say = [this](const char* text) {
    if (tuttext) tuttext->text = text;
  };
  switch (step) {
    case 1:
      say("Welcome to Kestrune, this is a battle royale game, so you have to be the last robot alive");
      cantapp = true;
      break;
    case 2:
      say("You can change your robot with other robots so move to this position to get this robot, to move your "
          "robot drag the left control");
      canchange = true;
      for (const engine::Ref<engine::Entity>& object : step2) setActiveIfSet(object, true);
      break;
    case 3:
      say("destroy the enemy robot, drag the right control to aim and shoot");
      candestroy = true;
      // Entry 1 is the robot the player now drives: it stays.
      for (size_t index : {size_t(0), size_t(3), size_t(2)}) {
        if (index < step2.size()) setActiveIfSet(step2[index], false);
      }
      setActiveIfSet(playerbot, false);
      for (const engine::Ref<engine::Entity>& object : step3) setActiveIfSet(object, true);
      if (engine::Entity* enemy = enemybot.get()) {
        // On the frame step 3 begins, watchAim runs before this set-up. A player already holding
        // the aim control has set aimed_ by then, so the enemy gets no lesson shield, which
        // nothing would remove later.
        if (healthScript* hs = enemy->get<healthScript>(); hs && !aimed_) {
          enemyShield_ = hs->shild;
          hs->shild = kLessonShield;
          shielded_ = true;
        }
      }
      break;
    case 4:
      say("ok, i think you are ready to be the last robot alive");
      cantapp = true;
      for (const engine::Ref<engine::Entity>& object : step3) setActiveIfSet(object, false);
      break;
    case 5:
      // Stored before the scene change and whether or not a loader exists, so the next onCreate
      // removes the tutorial.
      world().prefs().setInt("tut", 1);
      if (levelLoader::ins) {
        levelLoader::ins->loadscene(kMenuScene);
      } else {
        engine::log::error("tutBattleScript: no scene loader, the menu is not loaded");
      }
      break;
    default:
      break;
  }
}

}  // namespace kestrune
