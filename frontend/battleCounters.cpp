/*
 * Keeps the HUD texts in step with the match without rewriting them each frame: onFrame counts
 * down and calls refresh, which counts the tagged robots, has writeZoneText work out the zone's
 * remaining time, and walks the elimination log backwards to fill the feed. The zone and the log
 * are looked up again on each refresh, so either may appear or vanish during play.
 */
#include "frontend/battleCounters.h"

#include <algorithm>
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

// The texts are rewritten in place every few frames, so that they keep their storage.
void writeZoneText(engine::World& world, std::string& out) {
  const engine::Entity* zoneObject = world.findWithTag("zone");
  const zoneScript* zone = zoneObject ? zoneObject->get<zoneScript>() : nullptr;
  // A shrink speed of zero or less has no closing time, and this check also keeps it out of the
  // division below.
  if (!zone || !zone->safezone || zone->shrinkspeed <= 0) {
    out.clear();
    return;
  }
  if (!gameConfigs::ins || !gameConfigs::ins->isGameStarted) {
    out.assign("Zone shrinks from the start");
    return;
  }
  // The zone's scale moves toward zero by shrinkspeed a second, as a vector.
  const double left = glm::length(zone->safezone->transform().localScale()) / zone->shrinkspeed;
  if (left <= 0) {
    out.assign("Zone closed");
    return;
  }
  // Rounded up, so 61.2 seconds left reads 1:02, and 0:00 is not shown while time remains.
  const int whole = static_cast<int>(std::ceil(left));
  char text[40];
  const int length = std::snprintf(text, sizeof text, "Zone closes in %d:%02d", whole / 60, whole % 60);
  // snprintf returns the length it wanted, or a negative value on failure; the clamp keeps the
  // count inside the buffer.
  out.assign(text, static_cast<size_t>(std::clamp(length, 0, int(sizeof text) - 1)));
}

}  // namespace

void battleCounters::onFrame() {
  // The counter starts at 0, so the first frame refreshes at once.
  if (--framesToRefresh_ > 0) return;
  framesToRefresh_ = kRefreshFrames;
  refresh();
}

void battleCounters::refresh() {
  engine::World& w = world();
  if (standing) {
    const size_t count = w.countWithTag("robot");
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%zu %s", count, count == 1 ? "robot left" : "robots left");
    standing->text.assign(text, static_cast<size_t>(std::clamp(length, 0, int(sizeof text) - 1)));
  }
  if (zone) writeZoneText(w, zone->text);
  if (fps) fps->showtext();
  const eliminationLog* log = eliminationLog::ins.get();
  const double now = w.time().time();
  size_t line = 0;
  if (log) {
    const std::vector<Elimination>& entries = log->entries();
    for (auto it = entries.rbegin(); it != entries.rend() && line < feed.size(); ++it) {
      // Stopping at the first expired entry relies on the log being in time order.
      if (now - it->time > kFeedSeconds) break;
      if (!feed[line]) continue;
      std::string& text = feed[line++]->text;
      text.reserve(kFeedLineChars);
      if (it->killer.empty()) {
        text.assign(shownRobotName(it->victim));
        text += " fell";
      } else {
        text.assign(shownRobotName(it->killer));
        text += " destroyed ";
        text += shownRobotName(it->victim);
      }
    }
  }
  // Blanks the lines not filled this time, so eliminations that have expired disappear.
  for (; line < feed.size(); ++line) {
    if (feed[line]) feed[line]->text.clear();
  }
}

}  // namespace kestrune
