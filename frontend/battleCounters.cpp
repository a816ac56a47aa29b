#include "frontend/battleCounters.h"

#include <cmath>
#include <cstdio>

#include "battle/eliminationLog.h"
#include "battle/gameConfigs.h"
#include "battle/zoneScript.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "frontend/showfps.h"

namespace kestrune {
namespace {

std::string minutesAndSeconds(double seconds) {
  const int whole = static_cast<int>(std::ceil(std::max(0.0, seconds)));
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
  return text;
}

std::string zoneText(engine::World& world) {
  const engine::Entity* zoneObject = world.findWithTag("zone");
  const zoneScript* zone = zoneObject ? zoneObject->get<zoneScript>() : nullptr;
  if (!zone || !zone->safezone || zone->shrinkspeed <= 0) return "";
  if (!gameConfigs::ins || !gameConfigs::ins->isGameStarted) return "Zone shrinks from the start";
  // The zone's scale moves toward zero by shrinkspeed a second, as a vector.
  const double left = glm::length(zone->safezone->transform().localScale()) / zone->shrinkspeed;
  return left <= 0 ? "Zone closed" : "Zone closes in " + minutesAndSeconds(left);
}

}  // namespace

void battleCounters::onFrame() {
  if (--framesToRefresh_ > 0) return;
  framesToRefresh_ = kRefreshFrames;
  refresh();
}

void battleCounters::refresh() {
  engine::World& w = world();
  if (standing) {
    const size_t count = w.findAllWithTag("robot").size();
    standing->text = std::to_string(count) + (count == 1 ? " robot left" : " robots left");
  }
  if (zone) zone->text = zoneText(w);
  if (fps) fps->showtext();
  const eliminationLog* log = eliminationLog::ins.get();
  const double now = w.time().time();
  size_t line = 0;
  if (log) {
    const std::vector<Elimination>& entries = log->entries();
    for (auto it = entries.rbegin(); it != entries.rend() && line < feed.size(); ++it) {
      if (now - it->time > kFeedSeconds) break;
      if (!feed[line]) continue;
      feed[line++]->text = it->killer.empty() ? shownRobotName(it->victim) + " fell"
                                              : shownRobotName(it->killer) + " destroyed " + shownRobotName(it->victim);
    }
  }
  for (; line < feed.size(); ++line) {
    if (feed[line]) feed[line]->text = "";
  }
}

}  // namespace kestrune
