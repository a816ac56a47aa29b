/*
 * Counts kills per robot name and shows the leaders on the board. setBotName opens a name at 0,
 * addkills raises its live count in inGameTable and its total in endkills, and KilledBot clears
 * the live count and records the total in endTable. A repeating showingame call ranks inGameTable
 * into the row texts, with a separate row for a player who is not among the leaders.
 */
#include "battle/gameConfigs.h"

#include <algorithm>
#include <array>
#include <charconv>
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

// 24 characters are enough for any 64-bit value with its sign, so the conversion cannot run out of
// room.
void appendNumber(std::string& out, long long value) {
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, written.ptr);
}
}  // namespace

engine::Ref<gameConfigs> gameConfigs::ins;

// Null means no tuning applies: there are no configs, no robot, or the robot is not in the ai
// state.
const BotTuning* gameConfigs::botTuningFor(const robotController* robot) {
  if (!ins || robot == nullptr || robot->botstate != robotState::ai) return nullptr;
  return &ins->bots;
}

bool gameConfigs::isPlayerRobot(const engine::Entity* robot) { return ins && robot && ins->playerBot.get() == robot; }

void gameConfigs::onCreate() {
  ins = this;
  bindCall("showingame", [this] { showingame(); });
}

// The text must match the name bound in onCreate.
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
  // Read from endkills, which KilledBot leaves alone: a robot that falls with 2 kills and again
  // after 3 more records 5.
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
    // The fallen robot may still be among the tagged ones, so it is excluded by address.
    if (other != &robot && !other->destroyPending()) ++standing;
  }
  standingAtPlayerFall = standing;
}

std::string gameConfigs::boardRow(size_t place, const std::string& name, int kills) {
  std::string row;
  writeBoardRow(row, place, name, kills);
  return row;
}

// Reuses the caller's string. Place 1, "ninja-42" and 3 kills give "#1 ninja - kills: 3".
void gameConfigs::writeBoardRow(std::string& out, size_t place, std::string_view name, int kills) {
  out.clear();
  out += '#';
  appendNumber(out, static_cast<long long>(place));
  out += ' ';
  out += shownRobotName(name);
  out += " - kills: ";
  appendNumber(out, kills);
}

void gameConfigs::showingame() {
  // The board's rows by kills, ties in the table's order, picked in one pass over the table: the
  // board is redrawn every second for as many robots as the match has.
  struct Ranked {
    const std::string* name = nullptr;
    int kills = 0;
  };
  std::array<Ranked, kBoardRows> ranking{};
  size_t shown = 0;
  for (const auto& [name, kills] : inGameTable) {
    // Insertion into a sorted top three; the strict comparison keeps ties in table order. Kills 2,
    // 5, 2, 7 become 2, then 5 2, then 5 2 2, then 7 5 2, the last row dropping out.
    size_t at = shown;
    while (at > 0 && ranking[at - 1].kills < kills) --at;
    if (at >= kBoardRows) continue;
    for (size_t j = std::min(shown, kBoardRows - 1); j > at; --j) ranking[j] = ranking[j - 1];
    // Points at the table's own key, so the table must not change before the rows are written.
    ranking[at] = {&name, kills};
    shown = std::min(shown + 1, kBoardRows);
  }

  // Remembers each row's colour before any row is tinted, so a row the player leaves gets its own
  // back. A missing row stores white to keep the indices aligned.
  for (size_t i = rowColours_.size(); i < uiInGameTable.size(); ++i) {
    rowColours_.push_back(uiInGameTable[i] ? uiInGameTable[i]->color : glm::vec4(1.0f));
  }
  const std::string player = playerName(world().prefs());
  bool playerOnBoard = false;
  for (size_t i = 0; i < shown; ++i) {
    const std::string& name = *ranking[i].name;
    const int kills = ranking[i].kills;
    const bool isPlayer = name == player;
    // Set before the missing-text check below, so a ranked player counts as on the board even
    // where that row has no text.
    playerOnBoard = playerOnBoard || isPlayer;
    if (i >= uiInGameTable.size() || !uiInGameTable[i]) continue;
    engine::ui::Text& row = *uiInGameTable[i];
    writeBoardRow(row.text, i + 1, name, kills);
    row.color = isPlayer ? playerRowColour : rowColours_[i];
  }

  if (!playerTable) return;
  engine::Entity* rowObject = playerTable->entity().parent();
  if (playerOnBoard) {
    if (rowObject) rowObject->setActive(false);
    return;
  }
  if (rowObject) rowObject->setActive(true);
  std::string& text = playerTable->text;
  text.assign(player);
  text += " - kills: ";
  appendNumber(text, killsOf(inGameTable, player));
  playerTable->color = playerRowColour;
}

}  // namespace kestrune
