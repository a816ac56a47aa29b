#include "battle/gameConfigs.h"

#include <algorithm>
#include <utility>

#include "battle/eliminationLog.h"
#include "battle/playerName.h"
#include "battle/robotController.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"

namespace kestrune {

namespace {
constexpr size_t kBoardRows = 3;

// Kills of a name, 0 for one that has no entry. Reading must not insert: an inserted name would
// join the board at the end of the insertion order.
int killsOf(const engine::OrderedMap<std::string, int>& table, const std::string& name) {
  const int* kills = table.find(name);
  return kills ? *kills : 0;
}
}  // namespace

engine::Ref<gameConfigs> gameConfigs::ins;

const BotTuning* gameConfigs::botTuningFor(const robotController* robot) {
  if (!ins || robot == nullptr || robot->botstate != robotState::ai) return nullptr;
  return &ins->bots;
}

bool gameConfigs::isPlayerRobot(const engine::Entity* robot) { return ins && robot && ins->playerBot.get() == robot; }

void gameConfigs::onCreate() {
  ins = this;
  bindCall("showingame", [this] { showingame(); });
}

void gameConfigs::onFirstFrame() { repeat("showingame", 1, 1); }

void gameConfigs::setBotName(const std::string& name) {
  inGameTable[name] = 0;
  endkills[name] = 0;
}

void gameConfigs::addkills(const std::string& name) {
  if (int* kills = inGameTable.find(name)) {
    *kills += 1;
    endkills[name] += 1;
  } else {
    setBotName(name);
  }
}

void gameConfigs::KilledBot(const std::string& name) {
  inGameTable[name] = 0;
  const int total = killsOf(endkills, name);
  if (int* recorded = endTable.find(name)) {
    *recorded = total;
  } else {
    // A robot eliminated without kills still takes one place in the table with 1.
    endTable[name] = total >= 1 ? total : 1;
  }
}

void gameConfigs::robotFell(const engine::Entity& robot) {
  const robotController* rc = robot.get<robotController>();
  if (!rc || rc->botstate != robotState::player) return;
  int standing = 0;
  for (const engine::Entity* other : world().findAllWithTag("robot")) {
    if (other != &robot && !other->destroyPending()) ++standing;
  }
  standingAtPlayerFall = standing;
}

std::string gameConfigs::boardRow(size_t place, const std::string& name, int kills) {
  return "#" + std::to_string(place) + " " + shownRobotName(name) + " - kills: " + std::to_string(kills);
}

void gameConfigs::showingame() {
  std::vector<std::pair<std::string, int>> ranking(inGameTable.begin(), inGameTable.end());
  std::stable_sort(ranking.begin(), ranking.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });

  for (size_t i = rowColours_.size(); i < uiInGameTable.size(); ++i) {
    rowColours_.push_back(uiInGameTable[i] ? uiInGameTable[i]->color : glm::vec4(1.0f));
  }
  const std::string player = playerName(world().prefs());
  bool playerOnBoard = false;
  const size_t shown = std::min(kBoardRows, ranking.size());
  for (size_t i = 0; i < shown; ++i) {
    const auto& [name, kills] = ranking[i];
    const bool isPlayer = name == player;
    playerOnBoard = playerOnBoard || isPlayer;
    if (i >= uiInGameTable.size() || !uiInGameTable[i]) continue;
    engine::ui::Text& row = *uiInGameTable[i];
    row.text = boardRow(i + 1, name, kills);
    row.color = isPlayer ? playerRowColour : rowColours_[i];
  }

  if (!playerTable) return;
  engine::Entity* rowObject = playerTable->entity().parent();
  if (playerOnBoard) {
    if (rowObject) rowObject->setActive(false);
    return;
  }
  if (rowObject) rowObject->setActive(true);
  playerTable->text = player + " - kills: " + std::to_string(killsOf(inGameTable, player));
  playerTable->color = playerRowColour;
}

}  // namespace kestrune
