/*
 * Pairs kills with eliminations by victim name: noteKill parks the killer in pending_, and
 * noteElimination moves the oldest match into a lasting entry. The kill must therefore be noted
 * first, or the entry names no killer. Without a log both calls do nothing.
 */
#include "battle/eliminationLog.h"

#include <algorithm>

#include "engine/core/Entity.h"

namespace kestrune {

engine::Ref<eliminationLog> eliminationLog::ins;

void eliminationLog::noteKill(engine::Entity& killer, const std::string& killerName, const std::string& victim) {
  eliminationLog* log = ins.get();
  if (!log) return;
  log->pending_.push_back({victim, killerName, &killer});
}

void eliminationLog::noteElimination(const std::string& victim, double time) {
  eliminationLog* log = ins.get();
  if (!log) return;
  Elimination entry{victim, {}, {}, time};
  const auto found = std::find_if(log->pending_.begin(), log->pending_.end(),
                                  [&victim](const PendingKill& kill) { return kill.victim == victim; });
  if (found != log->pending_.end()) {
    entry.killer = found->killer;
    entry.killerRobot = found->robot;
    log->pending_.erase(found);
  }
  log->entries_.push_back(std::move(entry));
}

// Searches newest first, so a name that fell twice gives its latest entry. The pointer holds only
// until another entry is added.
const Elimination* eliminationLog::of(const std::string& victim) const {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->victim == victim) return &*it;
  }
  return nullptr;
}

// "ninja-42" gives "ninja"; without a hyphen, find returns npos and substr keeps the whole name.
std::string_view shownRobotName(std::string_view name) { return name.substr(0, name.find('-')); }

}  // namespace kestrune
