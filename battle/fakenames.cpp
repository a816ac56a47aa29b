/*
 * Names a robot, then removes itself. An AI robot is named once in the first frame, while the
 * player's robot is renamed in onFrame until isStartingGame is set. Both paths write the tag,
 * robotName and the kill tables.
 */
#include "battle/fakenames.h"

#include <string>

#include "battle/gameConfigs.h"
#include "battle/playerName.h"
#include "battle/robotController.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "engine/util/Format.h"
#include "engine/util/Random.h"

namespace kestrune {

void fakenames::onFirstFrame() {
  myrc = get<robotController>();
  if (!myrc) {
    setEnabled(false);  // nothing to name
    return;
  }
  if (myrc->botstate != robotState::ai) return;  // the player's robot: named every frame below

  const std::vector<std::string> names = engine::split(kNicknames, ',');
  engine::Random& random = world().random();
  const std::string& nickname = names[size_t(random.range(0, int(names.size())))];
  if (playername) playername->text = nickname;
  // The number keeps robots with the same nickname apart in the kill tables, which are keyed by
  // name.
  myrc->robotName = nickname + "-" + std::to_string(random.range(0, kNumberLimit));
  if (gameConfigs::ins) gameConfigs::ins->setBotName(myrc->robotName);
  world().destroy(*this);
}

void fakenames::onFrame() {
  gameConfigs* configs = gameConfigs::ins.get();
  if (!configs || !myrc) return;
  // Tested before naming because setBotName zeroes the kill counts: going on after the start would
  // wipe the player's kills every frame.
  if (configs->isStartingGame) {
    world().destroy(*this);  // the name is frozen from here on
    return;
  }
  const std::string name = playerName(world().prefs());
  if (playername) playername->text = name;
  myrc->robotName = name;
  configs->setBotName(name);
}

}  // namespace kestrune
